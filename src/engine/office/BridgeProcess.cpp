// One running LibreOffice bridge program: a child in a process group of its own, spoken to one line at a time.
#include "engine/office/BridgeProcess.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

// Passed to posix_spawn, so the bridge gets this process's environment as it is when the bridge is
// spawned.
extern char** environ;

namespace engine::office {

namespace {

using Clock = std::chrono::steady_clock;

// A reply longer than this is not an answer of the bridge.
constexpr std::size_t kMaxReply = std::size_t{256} << 20;

// Gives the milliseconds left before deadline, as poll's timeout. It is 0 once the deadline has
// passed, so poll only checks readiness, and it is capped at 2^30 so the int cannot overflow; 1500
// ms left gives 1500.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

[[noreturn]] void throwErrno(int error, const char* what)
{
    throw std::system_error(error, std::system_category(), what);
}

// Both ends are close-on-exec, so no other child started meanwhile inherits them; an end not taken
// is closed when the Pipe goes out of scope.
struct Pipe
{
    std::array<int, 2> fds{-1, -1};
    Pipe()
    {
        if (::pipe2(fds.data(), O_CLOEXEC) != 0)
            throwErrno(errno, "pipe");
    }
    ~Pipe()
    {
        for (const int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    // Hands end 0 (read) or 1 (write) to the caller and leaves -1 in its place, so the destructor
    // no longer closes it.
    int take(int end) { return std::exchange(fds[static_cast<std::size_t>(end)], -1); }
};

// Writes to a pipe whose reader is gone fail with EPIPE instead of raising SIGPIPE in this thread.
class SigpipeBlocked
{
public:
    // Notes whether SIGPIPE was already pending before blocking it, so the destructor consumes
    // only a signal raised by this guard's own failed write.
    SigpipeBlocked()
    {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &m_old);
    }
    ~SigpipeBlocked()
    {
        // A blocked SIGPIPE from an EPIPE write stays pending; taking it here with a zero timeout
        // keeps it from being delivered once the mask restored below unblocks it.
        if (m_raised && !m_wasPending) {
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            const timespec none{0, 0};
            while (sigtimedwait(&pipeOnly, nullptr, &none) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;
    void raised() { m_raised = true; }

private:
    sigset_t m_old{};
    bool m_wasPending = false;
    bool m_raised = false;
};

} // namespace

// The child and the thread that started it. A child dies with the thread that started it (the bridge asks
// for that), so a thread that lives exactly as long as the child starts it, waits for it, sweeps its
// process group while the ended child still holds the group's number, and only then reaps it.
struct BridgeProcess::Child
{
    std::mutex mutex;
    std::condition_variable changed;
    bool spawned = false;
    int spawnError = 0;
    // The child's pid, which is also its process group's number; -1 until spawned, and -1 when
    // spawning failed.
    pid_t pid = -1;
    // The watcher sets this under the mutex before reaping, so once the pid can be reused no
    // signal goes to its number.
    bool ended = false;
    std::thread watcher;

    // Signals the whole group through the negative pid. The check and the kill run under the mutex
    // the watcher holds while it sweeps and marks ended, so a group whose number was freed by
    // reaping is never signalled.
    void signalGroup(int signal)
    {
        const std::lock_guard lock(mutex);
        if (pid > 0 && !ended)
            ::kill(-pid, signal);
    }

    // Returns true once the watcher marked the child ended, and false when timeout ran out first.
    bool waitEnded(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [this] { return ended; });
    }

    void join()
    {
        if (watcher.joinable())
            watcher.join();
    }
};

// posix_spawn runs on the watcher thread rather than here, and the constructor blocks until that
// thread reports success or the error.
BridgeProcess::BridgeProcess(const std::string& program, const std::vector<std::string>& args)
    : m_child(std::make_shared<Child>())
{
    Pipe input;
    Pipe output;
    // argv[0] is program itself; posix_spawn does no PATH search, so program must be a path to the
    // file.
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    const int childIn = input.fds[0];
    const int childOut = output.fds[1];
    // The thread shares ownership of the Child and gets the descriptors by number only; the Pipe
    // objects keep those open because this constructor waits below until posix_spawn has run.
    m_child->watcher = std::thread([child = m_child, argvStrings, childIn, childOut] {
        std::vector<char*> argv;
        for (const auto& arg : argvStrings)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // dup2 onto 0 and 1 gives the child copies without close-on-exec, while the original pipe
        // descriptors close at exec.
        posix_spawn_file_actions_adddup2(&actions, childIn, 0);
        posix_spawn_file_actions_adddup2(&actions, childOut, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // Its own process group, so that one signal ends it with its office; default signal handling and
        // an empty mask, whatever this program set for itself (corvanel-batch ignores SIGPIPE).
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
            sigaddset(&defaults, signal);
        sigset_t empty;
        sigemptyset(&empty);
        // Group 0 makes the child leader of a new group whose number is its pid, which is why
        // signals go to -pid.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &empty);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        {
            const std::lock_guard lock(child->mutex);
            child->spawned = true;
            child->spawnError = error;
            // On failure ended is set as well, so signalGroup never signals and waitEnded returns
            // at once.
            child->pid = error == 0 ? pid : -1;
            child->ended = error != 0;
        }
        child->changed.notify_all();
        if (error != 0)
            return;
        siginfo_t info{};
        // WNOWAIT leaves the exited child unreaped, so its pid, and with it the group number,
        // cannot pass to another process during the sweep below.
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        {
            const std::lock_guard lock(child->mutex);
            ::kill(-pid, SIGKILL); // what it left running in its group, its office among them
            child->ended = true;
        }
        // Reaping frees the pid; EINTR is retried so the child does not stay a zombie.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        child->changed.notify_all();
    });
    {
        std::unique_lock lock(m_child->mutex);
        // Waits only for the spawn's result, not for the bridge to be ready; its first line is
        // read later through exchange.
        m_child->changed.wait(lock, [this] { return m_child->spawned; });
    }
    // The watcher has already returned here. Joining it before m_child is released matters,
    // because destroying a joinable std::thread ends the program.
    if (m_child->spawnError != 0) {
        m_child->join();
        throwErrno(m_child->spawnError, argvStrings.front().c_str());
    }
    // This side keeps the write end of the child's stdin and the read end of its stdout; the other
    // two ends close when input and output go out of scope.
    m_input = input.take(1);
    m_output = output.take(0);
    ::fcntl(m_input, F_SETFL, ::fcntl(m_input, F_GETFL) | O_NONBLOCK);
}

BridgeProcess::~BridgeProcess()
{
    kill();
}

pid_t BridgeProcess::processGroup() const
{
    return m_child->pid;
}

// Returns false on timeout, on EPIPE or on any other write error; a partial write resumes from
// where it stopped.
bool BridgeProcess::writeAll(std::string_view bytes, Clock::time_point deadline)
{
    SigpipeBlocked guard;
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_input, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        // The pipe is full, so this waits for room until the deadline; a poll result of 0 means
        // the time is up.
        if (written < 0 && errno == EAGAIN) {
            pollfd wait{m_input, POLLOUT, 0};
            const int ready = ::poll(&wait, 1, remainingMs(deadline));
            if (ready == 0)
                return false;
            continue;
        }
        // Only an EPIPE write raises SIGPIPE, so only then does the guard have a pending signal to
        // consume.
        if (written < 0 && errno == EPIPE)
            guard.raised();
        return false;
    }
    return true;
}

// An empty request sends nothing and only waits for a line, which is how start reads the bridge's
// first line.
BridgeProcess::Outcome BridgeProcess::exchange(const std::string& request, std::chrono::milliseconds timeout,
                                               std::string& reply)
{
    const auto deadline = Clock::now() + timeout;
    if (m_input < 0 || m_output < 0)
        return Outcome::Stopped;
    if (!request.empty() && !writeAll(request + "\n", deadline))
        return Clock::now() >= deadline ? Outcome::TimedOut : Outcome::Stopped;
    std::array<char, 65536> chunk{};
    while (true) {
        // Bytes after the first newline stay in m_buffer for the next exchange, so a line that
        // arrived early is not lost.
        if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
            reply = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return Outcome::Reply;
        }
        // More than 256 MiB without a newline is given up as no reply at all.
        if (m_buffer.size() > kMaxReply)
            return Outcome::Stopped;
        pollfd wait{m_output, POLLIN, 0};
        const int ready = ::poll(&wait, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Outcome::TimedOut;
        const ssize_t got = ::read(m_output, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        // read returns 0 at end of file, when the bridge closed its stdout or ended.
        if (got <= 0)
            return Outcome::Stopped;
        m_buffer.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

void BridgeProcess::closeInput()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

// Each wait is bounded by grace: the quit line, then end of input, then the wait for the child.
// The kill afterwards joins the watcher and closes the output pipe even when the child left by
// itself.
void BridgeProcess::quit(std::chrono::milliseconds grace)
{
    if (m_input >= 0)
        writeAll("quit\n", Clock::now() + grace);
    closeInput();
    if (!m_child->waitEnded(grace))
        m_child->signalGroup(SIGKILL);
    kill();
}

// May run more than once, as after quit and again in the destructor: closed descriptors are -1,
// signalGroup does nothing once ended, and a joined watcher is no longer joinable.
void BridgeProcess::kill()
{
    closeInput();
    m_child->signalGroup(SIGKILL);
    m_child->join();
    if (m_output >= 0)
        ::close(m_output);
    m_output = -1;
}

// An encoded field never holds a raw tab or newline, which the tab-separated, newline-ended lines
// rely on. For example, a, tab, b becomes a, backslash, t, b.
std::string EncodeField(std::string_view text)
{
    std::string field;
    field.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            field += "\\\\";
        else if (c == '\t')
            field += "\\t";
        else if (c == '\n')
            field += "\\n";
        else
            field += c;
    }
    return field;
}

std::string DecodeField(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return text;
}

// Splits on raw tabs before decoding, so escaped tabs stay inside their field. An empty line
// yields one empty field, never zero fields.
std::vector<std::string> SplitFields(std::string_view line)
{
    std::vector<std::string> fields;
    while (true) {
        const auto tab = line.find('\t');
        fields.push_back(DecodeField(line.substr(0, tab)));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

} // namespace engine::office
