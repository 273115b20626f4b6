// Adding every usable file of a folder tree: the "Add All" button and dropped folders.
#pragma once

#include "doclist/folders/FolderWalk.h"

#include <string>
#include <vector>

namespace app {
class Trap;
}

namespace doclist {

class DocumentList;
struct ListServices;

// Location reported by the "Add All Word File(s) In Folder" button's failure trap.
inline constexpr const char* kPushButton6Location = "in Pellucor2021/08/31.Form1.PushButton6_Click ";

// Appends, folder by folder, the files of each walked folder (ending in "/") that match pattern
// and can be opened, leaving out "~" files and hidden files. With a trap, each step runs under it.
void AppendFolderFiles(DocumentList& list, const std::vector<std::string>& folders, const std::string& pattern,
                       app::Trap* trap);

// Walks folder and all its sub-folders and appends their usable files matching pattern.
void AddFolderTree(DocumentList& list, const std::string& folder, const std::string& pattern,
                   const WalkServices& walkServices);

// "Add All Word File(s) In Folder": asks for an extension and a folder, then adds the folder tree's files.
void PushButton6_Click(const ListServices& services);

} // namespace doclist
