// Replacing a file in one step: write beside it, flush to disk, rename over it.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace engine::package {

// Gives the file at path the permission bits mode; returns 0 or the errno of the failure.
using ModeSetter = std::function<int(const std::string& path, mode_t mode)>;
int SetFileMode(const std::string& path, mode_t mode);

// A finished copy in its target's folder under a short name of its own (so a target whose name is near
// the file system's limit can still be written), waiting to replace the target. Dropped before commit(),
// it removes its file.
class StagedFile
{
public:
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    // The file the copy is meant to replace.
    const std::string& target() const { return m_target; }

    // Renames the copy over target. A file it replaces keeps its permission bits; a new file gets those of
    // the copy's source, within the umask. Refuses a target that is a folder or a read-only file. Where the
    // file system keeps no permissions (setMode answers ENOSYS, EPERM or EOPNOTSUPP) the copy is still
    // saved. Throws engine::Error naming target; on failure the copy is removed and target is left as it was.
    void commit(const ModeSetter& setMode = SetFileMode);

private:
    friend StagedFile StageReplacement(const std::string&, const std::string&,
                                       const std::function<void(const std::string&)>&);
    StagedFile(std::string target, std::string temp, mode_t newFileMode);
    void discard() noexcept;

    std::string m_target;
    std::string m_temp; // empty once committed or discarded
    mode_t m_newFileMode;
};

// Calls write(tempPath) with a fresh file in target's folder and flushes it to disk. modeSource is the
// file whose permission bits a new target gets. Throws engine::Error naming target, never the temporary
// file; on failure nothing is left behind.
StagedFile StageReplacement(const std::string& target, const std::string& modeSource,
                            const std::function<void(const std::string&)>& write);

} // namespace engine::package
