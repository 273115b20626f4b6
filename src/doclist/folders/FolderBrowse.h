// Choosing a folder in the folder browser, opened on the folder chosen last time.
#pragma once

#include <string>

namespace app {
class Prompts;
}

namespace doclist {

// Prompt of every folder browser the list's buttons open.
inline constexpr const char* kSelectFolderPrompt = "Please select folder:";

// Shows the folder browser with prompt, opened on initialFolder when that folder still exists.
// Returns the chosen folder without a trailing "/" (the root stays "/"), or the empty text on Cancel.
std::string BrowseForFolder(app::Prompts& prompts, const std::string& prompt, const std::string& initialFolder);

} // namespace doclist
