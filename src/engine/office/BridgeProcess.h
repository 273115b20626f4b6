// One running LibreOffice bridge program: a child in a process group of its own, spoken to one line at a time.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace engine::office {

// A field of a request or reply line: backslash, tab and newline written as \\, \t and \n.
std::string EncodeField(std::string_view text);
std::string DecodeField(std::string_view field);
// The fields of a line, decoded.
std::vector<std::string> SplitFields(std::string_view line);

class BridgeProcess
{
public:
    enum class Outcome { Reply, TimedOut, Stopped };

    // Starts program with args; its stdin and stdout are pipes to this object, its stderr is /dev/null.
    // Throws std::system_error when it cannot be started.
    BridgeProcess(const std::string& program, const std::vector<std::string>& args);
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;
    // Kills the group if it still runs.
    ~BridgeProcess();

    // Sends request (unless empty) as one line and waits up to timeout for one reply line.
    Outcome exchange(const std::string& request, std::chrono::milliseconds timeout, std::string& reply);
    // Asks the bridge to end (the line "quit", then end of input) and waits up to grace before killing.
    void quit(std::chrono::milliseconds grace);
    // Ends the bridge and everything in its process group at once, and waits for it.
    void kill();

    pid_t processGroup() const;

private:
    struct Child;
    bool writeAll(std::string_view bytes, std::chrono::steady_clock::time_point deadline);
    void closeInput();

    std::shared_ptr<Child> m_child;
    int m_input = -1;  // the bridge's stdin
    int m_output = -1; // the bridge's stdout
    std::string m_buffer;
};

} // namespace engine::office
