// Replacing a file in one step: write beside it, flush to disk, rename over it.
#include "engine/package/AtomicFile.h"

#include "engine/WordAutomation.h"
#include "engine/package/FormatDetection.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace engine::package {

namespace {

void syncPath(const std::string& path, bool directory)
{
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        throw errno;
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && !(directory && (error == EINVAL || error == EBADF)))
        throw error;
}

// The process's file-creation mask, read without changing it: setting it to query it would race with
// files other threads create meanwhile.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// New files get the permissions the user's umask allows; a replaced file keeps its own.
mode_t permissionsFor(const std::string& target)
{
    struct stat info
    {
    };
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return 0666 & ~currentUmask();
}

} // namespace

void ReplaceAtomically(const std::string& target, const std::function<void(const std::string&)>& write)
{
    const std::filesystem::path targetPath(target);
    const std::string folder = targetPath.has_parent_path() ? targetPath.parent_path().string() : ".";
    const std::string failed = "The document cannot be saved as " + Quoted(target) + ": ";

    struct stat folderInfo
    {
    };
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
        throw Error(failed + "the folder " + Quoted(folder) + " does not exist.");
    struct stat targetInfo
    {
    };
    if (::stat(target.c_str(), &targetInfo) == 0) {
        if (S_ISDIR(targetInfo.st_mode))
            throw Error(failed + "a folder of that name exists.");
        // Renaming over a file needs only the folder's permission; a read-only file is still not ours to replace.
        if (::access(target.c_str(), W_OK) != 0)
            throw Error(failed + "the existing file is read-only.");
    }

    std::string pattern = (std::filesystem::path(folder) / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw Error(failed + std::system_category().message(errno) + ".");
    ::close(fd);
    const std::string temp(name.data());

    try {
        write(temp);
        try {
            if (::chmod(temp.c_str(), permissionsFor(target)) != 0)
                throw errno;
            syncPath(temp, false);
            if (::rename(temp.c_str(), target.c_str()) != 0)
                throw errno;
        } catch (int error) {
            throw Error(failed + std::system_category().message(error) + ".");
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    try {
        syncPath(folder, true);
    } catch (int) {
        // The file is in place; a folder that cannot be flushed does not undo that.
    }
}

} // namespace engine::package
