// The real corvanel-office as a child process in its own process group, driven line by line.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace officetest {

// The soffice on the PATH, if any.
std::optional<std::filesystem::path> findSoffice();
// The source tree's sibling folder `shared/corpus`, if it is there.
std::optional<std::filesystem::path> findCorpus();

struct Reply
{
    std::string status; // "ok", "error", "ready", "fatal", or empty at EOF
    std::map<std::string, std::string> values;
    std::string message;
};

class BridgeProcess
{
public:
    // Starts the bridge with TMPDIR set to `tmp`, so its profile folder lands there.
    BridgeProcess(const std::filesystem::path& soffice, const std::filesystem::path& tmp);
    ~BridgeProcess();
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    Reply request(const std::vector<std::string>& fields);
    Reply read();
    void send(const std::vector<std::string>& fields);
    // One line as it is, without escaping.
    void sendLine(const std::string& line);
    void closeInput();
    // The exit status, or -1 when it did not end within the time.
    int waitForExit(std::chrono::seconds limit);
    // Processes still in the bridge's process group (the office, if it outlived the bridge).
    std::vector<pid_t> groupMembers() const;
    // The bridge's process id, which is also its process group's.
    pid_t group() const { return m_group; }

private:
    pid_t m_pid = -1;
    pid_t m_group = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

} // namespace officetest
