/*
 * Picks a folder through the prompts, starting on the remembered folder only while it still
 * exists.
 */
#include "doclist/folders/FolderBrowse.h"

#include "app/Prompts.h"
#include "common/PathHelpers.h"

namespace doclist {

std::string BrowseForFolder(app::Prompts& prompts, const std::string& prompt, const std::string& initialFolder)
{
    const std::string start = common::FolderExists(initialFolder) ? initialFolder : std::string();
    std::string chosen = prompts.browseForFolder(prompt, start);
    // Keeping size above 1 leaves the root "/" whole; "/a//" becomes "/a", and an empty Cancel
    // answer passes through.
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    return chosen;
}

} // namespace doclist
