// Replacing a file in one step: write beside it, flush to disk, rename over it.
#include "engine/package/AtomicFile.h"

#include "engine/Basics.h"
#include "engine/package/FormatDetection.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine::package {

namespace {

// Throws the errno value as a plain int, which callers catch and turn into an Error or ignore.
void syncPath(const std::string& path, bool directory)
{
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        throw errno;
    const int result = ::fsync(fd);
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    // Some filesystems refuse fsync on a folder with EINVAL or EBADF; that is not counted as a
    // failure.
    if (result != 0 && !(directory && (error == EINVAL || error == EBADF)))
        throw error;
}

// The process's file-creation mask, read without changing it: setting it to query it would race with
// files other threads create meanwhile.
mode_t currentUmask()
{
    // Reads the octal "Umask:" line, e.g. "Umask:\t0022" gives 022, since stoul skips the leading
    // whitespace.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    // Falls back to 022 when the file or the line is missing.
    return 022;
}

std::string folderOf(const std::string& target)
{
    const std::filesystem::path path(target);
    // A bare file name has no parent, so the current folder is used.
    return path.has_parent_path() ? path.parent_path().string() : ".";
}

std::string failurePrefix(const std::string& target)
{
    return "The document cannot be saved as " + Quoted(target) + ": ";
}

[[noreturn]] void fail(const std::string& target, int error)
{
    throw Error(failurePrefix(target) + std::system_category().message(error) + ".");
}

// What the target is now: nothing (a new file), or a file that is ours to replace.
void checkTarget(const std::string& target)
{
    struct stat info
    {
    };
    // When stat fails, the target counts as a new file.
    if (::stat(target.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        throw Error(failurePrefix(target) + "a folder of that name exists.");
    // Renaming over a file needs only the folder's permission; a read-only file is still not ours to replace.
    if (::access(target.c_str(), W_OK) != 0)
        throw Error(failurePrefix(target) + "the existing file is read-only.");
}

bool keepsNoModes(int error)
{
    // Filesystems that keep no permission bits report these errors; commit then goes on without a
    // mode.
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

} // namespace

int SetFileMode(const std::string& path, mode_t mode)
{
    // Returns 0 on success, else errno, the form commit checks.
    return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

StagedFile::StagedFile(std::string target, std::string temp, mode_t newFileMode)
    : m_target(std::move(target)), m_temp(std::move(temp)), m_newFileMode(newFileMode)
{
}

// Leaving other's temp empty keeps its destructor from unlinking the staged file.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temp(std::exchange(other.m_temp, {})), m_newFileMode(other.m_newFileMode)
{
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        // Any file this object staged is removed before it takes over other's.
        discard();
        m_target = std::move(other.m_target);
        m_temp = std::exchange(other.m_temp, {});
        m_newFileMode = other.m_newFileMode;
    }
    return *this;
}

StagedFile::~StagedFile()
{
    discard();
}

void StagedFile::discard() noexcept
{
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

void StagedFile::commit(const ModeSetter& setMode)
{
    // The temp name is empty after a commit or a discard.
    if (m_temp.empty())
        throw Error(failurePrefix(m_target) + "the copy is no longer there.");
    try {
        // Checked again because the target may have changed since staging.
        checkTarget(m_target);
        struct stat info
        {
        };
        // An existing regular file keeps its mode bits, including 07000; a new one gets the staged
        // mode less the umask, e.g. 0666 & ~022 = 0644.
        const mode_t mode = ::stat(m_target.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                                ? info.st_mode & 07777
                                : m_newFileMode & ~currentUmask();
        if (const int error = setMode(m_temp, mode); error != 0 && !keepsNoModes(error))
            fail(m_target, error);
        // The rename replaces the target in one step; on failure, the catch below removes the
        // copy.
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
            fail(m_target, errno);
    } catch (...) {
        discard();
        throw;
    }
    // The temp name no longer exists, and clearing it keeps discard from unlinking that path
    // later.
    m_temp.clear();
    try {
        // Flushing the folder makes the rename itself durable.
        syncPath(folderOf(m_target), true);
    } catch (int) {
        // The file is in place; a folder that cannot be flushed does not undo that.
    }
}

StagedFile StageReplacement(const std::string& target, const std::string& modeSource,
                            const std::function<void(const std::string&)>& write)
{
    const std::string folder = folderOf(target);
    struct stat folderInfo
    {
    };
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
        throw Error(failurePrefix(target) + "the folder " + Quoted(folder) + " does not exist.");
    checkTarget(target);
    struct stat sourceInfo
    {
    };
    // Takes modeSource's permission bits, or 0666 when it cannot be read; the umask is applied
    // only at commit, for a new target.
    const mode_t newFileMode = ::stat(modeSource.c_str(), &sourceInfo) == 0 ? sourceInfo.st_mode & 0777 : 0666;

    std::string name = (std::filesystem::path(folder) / ".corvanel-XXXXXX").string();
    // mkostemp replaces the X's in name in place with a unique suffix and creates the file
    // exclusively, in the target's folder so the later rename stays on one filesystem.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        fail(target, errno);
    ::close(fd);
    // Built before write runs, so an exception from write or the flush unlinks the copy through
    // the destructor.
    StagedFile staged(target, name, newFileMode);
    write(name);
    try {
        syncPath(name, false);
    } catch (int error) {
        fail(target, error);
    }
    return staged;
}

} // namespace engine::package
