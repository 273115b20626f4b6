#include "doclist/folders/FolderWalk.h"

#include "app/FailureTrap.h"
#include "common/PathHelpers.h"
#include "doclist/folders/FileTests.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace doclist {

namespace {

// Folders already taken by one walk, by device and inode: links that lead back up the tree
// (or twice to the same place) would otherwise make the walk endless. Also the links met that
// lead round in a loop and so to nothing, reported together when the walk ends.
class VisitedFolders
{
public:
    std::vector<std::string> linkLoops;

    // True the first time a folder is seen; false when it was seen before.
    bool firstVisit(const std::string& folder)
    {
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0)
            return true;
        return m_seen.insert({info.st_dev, info.st_ino}).second;
    }

private:
    std::set<std::pair<dev_t, ino_t>> m_seen;
};

void yieldTo(const WalkServices& services)
{
    if (services.yield)
        services.yield();
}

bool leftOutAsSystemFolder(const std::string& folder)
{
    return IsHiddenSystemFolder(folder) && !IsRootFolder(folder);
}

bool acceptableName(const std::string& name)
{
    return name.size() < kPathLimit && !HasUnsafeCharacter(name) && name.find('?') == std::string::npos &&
           name != "." && name != "..";
}

// Appends the acceptable sub-folders of folder to found. False when the folder cannot be read
// or has gone, which takes it out of the walk.
bool listSubFolders(const std::string& folder, std::vector<std::string>& found, VisitedFolders& visited,
                    const WalkServices& services)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    yieldTo(services);
    std::vector<std::string> names;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // The type comes from the directory entry, or from stat for a link; nothing is opened.
        std::error_code typeError;
        if (it->is_directory(typeError))
            names.push_back(it->path().filename().string());
        else if (typeError == std::errc::too_many_symbolic_link_levels)
            visited.linkLoops.push_back(it->path().string());
    }
    if (error == std::errc::permission_denied || error == std::errc::no_such_file_or_directory)
        return false;
    // Any other listing failure ends this folder's listing quietly, keeping what was read.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        yieldTo(services);
        if (!acceptableName(name))
            continue;
        std::string sub = folder + name + "/";
        if (visited.firstVisit(sub))
            found.push_back(std::move(sub));
    }
    return true;
}

void walk(std::vector<std::string>& folders, bool recurse, VisitedFolders& visited, const WalkServices& services)
{
    app::Trap trap(services.reporter, kGetSubDirectoriesLocation);
    std::vector<std::string> found;
    const std::vector<std::string> given = folders;
    for (const auto& folder : given) {
        if (!common::FolderExists(folder) || folder.size() >= kPathLimit)
            continue;
        try {
            visited.firstVisit(folder);
            if (leftOutAsSystemFolder(folder)) {
                yieldTo(services);
                continue;
            }
            if (!listSubFolders(folder, found, visited, services)) {
                const auto gone = std::find(folders.begin(), folders.end(), folder);
                if (gone != folders.end())
                    folders.erase(gone);
            }
        } catch (...) {
            // Any other failure while reading one folder ends that folder's listing without a message.
        }
    }
    if (recurse && !found.empty())
        trap.step(150, [&] { walk(found, true, visited, services); });
    for (const auto& sub : found) {
        if (!trap.test(154, [&] { return common::FolderExists(sub); }))
            continue;
        trap.step(156, [&] { yieldTo(services); });
        if (trap.test(158, [&] { return !leftOutAsSystemFolder(sub); }))
            trap.step(160, [&] { folders.push_back(sub); });
    }
}

} // namespace

void GetSubDirectories2016(std::vector<std::string>& folders, bool recurse, const WalkServices& services)
{
    VisitedFolders visited;
    walk(folders, recurse, visited, services);
    if (visited.linkLoops.empty())
        return;
    app::Trap trap(services.reporter, kGetSubDirectoriesLocation);
    trap.step(162, [&] {
        std::string names;
        for (const auto& link : visited.linkLoops)
            names += (names.empty() ? "" : ", ") + link;
        throw std::runtime_error("Skipped symbolic links that lead round in a loop: " + names);
    });
}

} // namespace doclist
