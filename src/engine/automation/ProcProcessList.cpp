// The current user's processes, read from /proc.
#include "engine/automation/ProcProcessList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the NUL separators of cmdline. A file that cannot be opened, such as one
    // belonging to a process that has just exited, reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

ProcProcessList::ProcProcessList(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

std::vector<ProcessInfo> ProcProcessList::currentUserProcesses()
{
    std::vector<ProcessInfo> processes;
    std::error_code error;
    // With the error_code overload, a missing or unreadable root gives an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(m_procRoot, error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are process directories; names such as "self" are skipped.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat info
        {
        };
        // The owner of a process's directory is its user. A process that vanished since the
        // listing fails stat and is skipped.
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        ProcessInfo process;
        process.pid = std::stoi(name);
        std::string commandLine = readFile(entry.path() / "cmdline");
        // cmdline ends each argument with a NUL. "wine\0a.exe\0" loses its trailing NUL and then
        // becomes "wine a.exe".
        while (!commandLine.empty() && commandLine.back() == '\0')
            commandLine.pop_back();
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        process.commandLine = commandLine;
        std::string executable = readFile(entry.path() / "comm");
        // comm ends with a newline, which is dropped so names compare exactly.
        while (!executable.empty() && (executable.back() == '\n' || executable.back() == '\0'))
            executable.pop_back();
        process.executable = executable;
        processes.push_back(std::move(process));
    }
    return processes;
}

} // namespace engine
