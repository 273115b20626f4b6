// Files and folders dropped from the desktop onto the document list.
#pragma once

#include <string>
#include <vector>

namespace doclist {

struct ListServices;

// Whether a drag may be dropped on the list: only drags that carry local files or folders.
bool OLEDragOver(const std::vector<std::string>& draggedPaths);

// Appends each dropped file as it is and every usable file of each dropped folder tree, in the
// order of the dropped paths. A failure is shown in a message; entries already added stay.
void OLEDragDrop(const std::vector<std::string>& droppedPaths, const ListServices& services);

} // namespace doclist
