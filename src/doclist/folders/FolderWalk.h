// Breadth-first folder walk used when adding whole folders.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {
class ErrorReporter;
}

namespace doclist {

// Location reported by the walk's own failure trap.
inline constexpr const char* kGetSubDirectoriesLocation = "in Marrowfen2021/08/31.AddFolder.GetSubDirectories2016 ";

// Longest folder path the walk enters, in bytes (the platform's path limit).
inline constexpr std::size_t kPathLimit = 4096;

// What the walk needs from its caller.
struct WalkServices
{
    app::ErrorReporter& reporter;
    // Lets pending window events run; may be empty.
    std::function<void()> yield;
};

// Extends folders (paths ending in "/") in place with their sub-folders, breadth first and sorted
// by name within each parent, all levels deep when recurse is true. Trash folders, "lost+found",
// names with unsafe characters and folders that cannot be read are left out with their subtrees;
// a folder reached a second time through a link is not walked again.
void GetSubDirectories2016(std::vector<std::string>& folders, bool recurse, const WalkServices& services);

} // namespace doclist
