/*
 * Runs the program named by CORVANEL_OFFICE_PROGRAM as a child with the given soffice, its stdin
 * and stdout joined to this process by two pipes, and trades tab-separated escaped lines with it.
 * send and sendLine each write one request line, read buffers output until a newline and splits
 * that line into a status, values and a message, and request is send followed by read. The child
 * starts its own session, so its pid is also the group id that the destructor kills as a last
 * resort and that groupMembers looks for in /proc.
 */
#include "BridgeProcess.h"

#include "Protocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace officetest {

// An empty PATH entry means the current directory; the first executable soffice found is returned
// as an absolute path.
std::optional<std::filesystem::path> findSoffice()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / "soffice";
        if (access(candidate.c_str(), X_OK) == 0)
            return std::filesystem::absolute(candidate);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> findCorpus()
{
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    if (!source)
        return std::nullopt;
    const auto corpus = std::filesystem::path(source) / ".." / "shared" / "corpus";
    if (!std::filesystem::exists(corpus / "MANIFEST.tsv"))
        return std::nullopt;
    return corpus;
}

BridgeProcess::BridgeProcess(const std::filesystem::path& soffice, const std::filesystem::path& tmp)
{
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    // setsid in the child makes its pid the id of its new process group, so the group id is known
    // here without asking.
    m_group = m_pid;
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        setsid();
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // All four original descriptors are closed in the child, and the child's ends in the
        // parent below; if the child kept the write end of its input, closing it in the parent
        // would never give the child end of input.
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            close(fd);
        setenv("TMPDIR", tmp.c_str(), 1);
        execl(CORVANEL_OFFICE_PROGRAM, CORVANEL_OFFICE_PROGRAM, "--soffice", soffice.c_str(), nullptr);
        // Reached only if execl fails; _exit skips the destructors and exit handlers of the copied
        // test process.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
}

BridgeProcess::~BridgeProcess()
{
    // Ended as the engine ends it, by the end of its input; killed only when that does not work.
    if (m_in >= 0)
        closeInput();
    // A successful wait sets m_pid to -1, so the kill of the whole group (the negative id) and the
    // blocking waitpid run only when the child has not ended within 30 s.
    if (m_pid > 0 && waitForExit(std::chrono::seconds(30)) < 0 && m_group > 0)
        kill(-m_group, SIGKILL);
    if (m_pid > 0)
        waitpid(m_pid, nullptr, 0);
    if (m_out >= 0)
        close(m_out);
}

void BridgeProcess::send(const std::vector<std::string>& fields)
{
    std::string line;
    for (const auto& field : fields)
        line += (line.empty() ? "" : "\t") + office::escapeField(field);
    sendLine(line);
}

void BridgeProcess::sendLine(const std::string& line)
{
    const std::string text = line + '\n';
    if (write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the bridge");
}

Reply BridgeProcess::read()
{
    // The 180 s cover the whole line, however many chunks it takes; a poll timeout only loops back
    // to check the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    std::size_t end;
    while ((end = m_buffer.find('\n')) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("the bridge did not answer within 180 s");
        pollfd poller{m_out, POLLIN, 0};
        if (poll(&poller, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(m_out, chunk, sizeof chunk);
        // End of file or a read error gives a Reply with empty status, which the tests take as the
        // bridge having ended; bytes after a newline stay buffered for the next call.
        if (got <= 0)
            return {};
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
    const auto line = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 1);
    const auto fields = office::parseLine(line);
    if (!fields)
        throw std::runtime_error("badly escaped reply: " + line);
    Reply reply{(*fields)[0], {}, {}};
    for (std::size_t i = 1; i < fields->size(); ++i) {
        const auto& field = (*fields)[i];
        const auto equals = field.find('=');
        // Only an ok reply yields values, and only from fields holding '='; any other field
        // becomes the message, a later one replacing an earlier. E.g. "ok", "format=doc",
        // "changes=6" give two values, and "error", "it is empty" a message.
        if (reply.status == "ok" && equals != std::string::npos)
            reply.values[field.substr(0, equals)] = field.substr(equals + 1);
        else
            reply.message = field;
    }
    return reply;
}

Reply BridgeProcess::request(const std::vector<std::string>& fields)
{
    send(fields);
    return read();
}

void BridgeProcess::closeInput()
{
    close(m_in);
    m_in = -1;
}

int BridgeProcess::waitForExit(std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // The exit code, or 128 plus the signal number, e.g. 137 after SIGKILL; clearing m_pid
            // keeps the destructor from waiting again.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

std::vector<pid_t> BridgeProcess::groupMembers() const
{
    std::vector<pid_t> members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // Parsing starts after the last ')' because the command name in parentheses may itself
        // hold spaces or parentheses; the next fields are state, parent pid and group. A process
        // gone since the listing gives empty text and is skipped.
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        pid_t group = 0;
        rest >> state >> parent >> group;
        if (group == m_group && state != "Z")
            members.push_back(std::stoi(name));
    }
    return members;
}

} // namespace officetest
