// The LibreOffice a batch shares: one bridge program, started for the first document that needs it, reused,
// and started again after a document it failed on.
#include "engine/office/OfficeSession.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine::office {

namespace {

namespace fs = std::filesystem;

// Used when CORVANEL_OFFICE_TIMEOUT is unset or is not a positive whole number of seconds.
constexpr std::chrono::seconds kDefaultTimeout{120};
// The bridge gives its office 5 s to end before killing it.
constexpr std::chrono::seconds kQuitGrace{10};
constexpr const char* kPackage = "libreoffice-writer";

// stat follows symbolic links, so a link to an executable regular file counts; access checks
// execute permission for this process.
bool isProgram(const fs::path& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Searches PATH as a shell does: an empty entry means the current folder, and an unset PATH
// searches only that. "/usr/bin::/bin" tries /usr/bin, then ., then /bin. Returns an absolute
// path, or an empty string when no entry holds name.
std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        std::error_code error;
        const fs::path candidate = fs::absolute(fs::path(entry.empty() ? "." : std::string(entry)) / name, error);
        if (!error && isProgram(candidate))
            return candidate.string();
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

std::string findBridge()
{
    // A set, non-empty variable decides on its own: if it names no program, the result is empty
    // and no other place is tried.
    if (const char* given = std::getenv("CORVANEL_OFFICE_BRIDGE"); given != nullptr && *given != '\0')
        return isProgram(given) ? given : std::string();
    std::error_code error;
    // Installed layout: for an executable at P/bin/prog, the bridge is looked for under P/lib and,
    // when the build defines one, the install library folder.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::vector<std::string> libraryFolders{"lib"};
#ifdef CORVANEL_INSTALL_LIBDIR
        libraryFolders.emplace_back(CORVANEL_INSTALL_LIBDIR);
#endif
        for (const auto& folder : libraryFolders)
            if (const fs::path installed = exe.parent_path().parent_path() / folder / "corvanel" / "corvanel-office";
                isProgram(installed))
                return installed.string();
    }
#ifdef CORVANEL_OFFICE_BRIDGE_BUILD_PATH
    if (isProgram(CORVANEL_OFFICE_BRIDGE_BUILD_PATH))
        return CORVANEL_OFFICE_BRIDGE_BUILD_PATH;
#endif
    return {};
}

// Read on each call, so a change applies from the next request. "30" gives 30 s, while "30s", "0",
// an empty value or one too large for unsigned falls back to 120 s.
std::chrono::seconds requestTimeout()
{
    const char* text = std::getenv("CORVANEL_OFFICE_TIMEOUT");
    if (text == nullptr)
        return kDefaultTimeout;
    const std::string_view value(text);
    unsigned seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || end != value.data() + value.size() || seconds == 0)
        return kDefaultTimeout;
    return std::chrono::seconds(seconds);
}

std::string timedOut(std::chrono::seconds limit)
{
    return "LibreOffice did not finish within " + std::to_string(limit.count()) + " s and was stopped";
}

const std::string kStopped = "LibreOffice stopped while working on it";

// The session lives only while some holder keeps it. Once the last shared_ptr goes, the next
// Shared call creates a fresh one, and the mutex keeps two threads from each creating their own.
std::mutex sharedMutex;
std::weak_ptr<Session> shared;

} // namespace

// LibreOffice itself is checked first, so when both are missing the message asks to install it.
Installation FindInstallation(const std::string& whatNeedsIt)
{
    Installation found{findBridge(), findOnPath("soffice"), {}};
    if (found.soffice.empty())
        found.problem = "LibreOffice is needed for " + whatNeedsIt + ": install " + kPackage;
    else if (found.bridge.empty())
        found.problem = "this build of Corvanel lacks corvanel-office, its link to LibreOffice, which " + whatNeedsIt +
                        " need: build it with the LibreOffice SDK (libreoffice-dev) or install the package";
    return found;
}

std::shared_ptr<Session> Session::Shared()
{
    const std::lock_guard lock(sharedMutex);
    std::shared_ptr<Session> session = shared.lock();
    if (!session) {
        session = std::make_shared<Session>();
        shared = session;
    }
    return session;
}

Session::~Session()
{
    end();
}

// The same-thread check comes before locking because m_documentMutex is not recursive: locking it
// again from the owning thread would wait forever.
std::shared_ptr<void> Session::lockForDocument()
{
    {
        const std::lock_guard lock(m_ownerMutex);
        if (m_owner == std::this_thread::get_id())
            throw Failure(Failure::Kind::Refused, "another document is open in LibreOffice; one at a time");
    }
    m_documentMutex.lock();
    {
        const std::lock_guard lock(m_ownerMutex);
        m_owner = std::this_thread::get_id();
    }
    // The handle owns nothing: its deleter only clears the owner and unlocks. The Session must
    // therefore outlive every copy, and the lock is released when the last copy goes.
    return std::shared_ptr<void>(this, [](Session* session) {
        {
            const std::lock_guard lock(session->m_ownerMutex);
            session->m_owner.reset();
        }
        session->m_documentMutex.unlock();
    });
}

void Session::start(const std::string& whatNeedsIt)
{
    const Installation installation = FindInstallation(whatNeedsIt);
    if (!installation.problem.empty())
        throw Failure(Failure::Kind::Unavailable, installation.problem);
    try {
        // The bridge learns where soffice is through --soffice.
        m_bridge = std::make_unique<BridgeProcess>(installation.bridge,
                                                   std::vector<std::string>{"--soffice", installation.soffice});
    } catch (const std::system_error& error) {
        throw Failure(Failure::Kind::Unavailable, "the LibreOffice bridge " + installation.bridge +
                                                      " cannot be started: " + error.code().message());
    }
    std::string reply;
    const auto limit = requestTimeout();
    // An empty request makes exchange only wait for the bridge's first line, which must be
    // "ready".
    switch (m_bridge->exchange("", limit, reply)) {
    case BridgeProcess::Outcome::Reply:
        if (reply == "ready")
            return;
        // Resetting destroys the BridgeProcess, whose destructor kills its process group, so no
        // half-started office is left behind.
        m_bridge.reset();
        // The prefix "fatal" plus a tab is six characters; the rest is the bridge's encoded
        // message.
        if (reply.starts_with("fatal\t"))
            throw Failure(Failure::Kind::Stopped, "LibreOffice could not be started: " + DecodeField(reply.substr(6)));
        throw Failure(Failure::Kind::Stopped, "LibreOffice could not be started: its bridge answered something else");
    case BridgeProcess::Outcome::TimedOut:
        m_bridge.reset();
        throw Failure(Failure::Kind::TimedOut,
                      "LibreOffice did not start within " + std::to_string(limit.count()) + " s and was stopped");
    case BridgeProcess::Outcome::Stopped:
        m_bridge.reset();
        throw Failure(Failure::Kind::Stopped, "LibreOffice stopped while starting");
    }
}

// Quits gently within kQuitGrace before dropping the bridge; does nothing when no bridge runs.
void Session::end()
{
    if (!m_bridge)
        return;
    m_bridge->quit(kQuitGrace);
    m_bridge.reset();
}

std::vector<std::string> Session::call(const std::vector<std::string>& request, const std::string& whatNeedsIt)
{
    if (!m_bridge)
        start(whatNeedsIt);
    std::string line;
    for (const auto& field : request)
        line += (line.empty() ? "" : "\t") + EncodeField(field);
    std::string reply;
    const auto limit = requestTimeout();
    switch (m_bridge->exchange(line, limit, reply)) {
    case BridgeProcess::Outcome::Reply:
        break;
    case BridgeProcess::Outcome::TimedOut:
        m_bridge.reset();
        throw Failure(Failure::Kind::TimedOut, timedOut(limit));
    case BridgeProcess::Outcome::Stopped:
        m_bridge.reset();
        throw Failure(Failure::Kind::Stopped, kStopped);
    }
    std::vector<std::string> fields = SplitFields(reply);
    // SplitFields returns at least one field, so front() always exists.
    if (fields.front() == "ok") {
        fields.erase(fields.begin());
        return fields;
    }
    // An error reply with exactly one message means the bridge refused this request; the bridge
    // stays up for the next one.
    if (fields.front() == "error" && fields.size() == 2)
        throw Failure(Failure::Kind::Refused, fields[1]);
    // Any other reply means the exchange is out of step, so the bridge is ended as after a
    // timeout.
    m_bridge.reset();
    throw Failure(Failure::Kind::Stopped, kStopped);
}

pid_t Session::processGroup() const
{
    return m_bridge ? m_bridge->processGroup() : 0;
}

} // namespace engine::office
