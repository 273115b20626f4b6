#include "doclist/DragDrop.h"

#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "common/PathHelpers.h"
#include "doclist/DocumentList.h"
#include "doclist/FolderAdd.h"
#include "doclist/ListServices.h"

namespace doclist {

bool OLEDragOver(const std::vector<std::string>& draggedPaths)
{
    return !draggedPaths.empty();
}

void OLEDragDrop(const std::vector<std::string>& droppedPaths, const ListServices& services)
{
    // A drop has no failure trap of its own; a failure must still never reach the window's event loop.
    try {
        for (const auto& path : droppedPaths) {
            if (common::FolderExists(path))
                AddFolderTree(services.list, path, "*.*", WalkServices{services.reporter, services.yield});
            else
                services.list.append(path);
        }
    } catch (...) {
        services.prompts.message(app::DescribeCurrentException());
    }
}

} // namespace doclist
