/*
 * Runs one headless LibreOffice as a forked child of this process and holds the UNO references
 * that reach it. The constructor writes a private profile, bootstraps a local UNO context, forks
 * soffice listening on a uniquely named pipe, and polls that pipe until the office answers before
 * fetching the desktop. A static record mirrors the child's process ids and the profile and socket
 * paths, so the handler that endOfficeOnSignals installs can kill the office and delete them
 * without allocating. The constructor fills that record and shutDown empties it; each step of
 * shutDown checks or clears its member, so a second call, as from the destructor after an explicit
 * shutDown, finds nothing left to do.
 */
#include "Office.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <rtl/bootstrap.hxx>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace office {
namespace {

using namespace std::chrono_literals;

rtl::OUString toOUString(const std::string& text)
{
    return rtl::OStringToOUString(rtl::OString(text.c_str()), RTL_TEXTENCODING_UTF8);
}

std::filesystem::path makeProfileFolder()
{
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X characters in place,
    // which is why the pattern is a writable std::string, and creates the folder with owner-only
    // access.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvanel-office-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary profile folder: " + std::string(std::strerror(errno)));
    return pattern;
}

// Lock files off (they would appear beside the documents and make later loads read-only), macros at the
// highest security level, no update checks.
void writeProfileSettings(const std::filesystem::path& profile)
{
    // Both folders exist before the file is opened; if opening fails, the writes do nothing and
    // the final flush check throws.
    std::filesystem::create_directories(profile / "user");
    std::filesystem::create_directories(profile / "documents");
    std::ofstream out(profile / "user" / "registrymodifications.xcu");
    auto item = [&out](const char* path, const char* prop, const char* value) {
        out << "<item oor:path=\"" << path << "\"><prop oor:name=\"" << prop << "\" oor:op=\"fuse\"><value>" << value
            << "</value></prop></item>\n";
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    item("/org.openoffice.Office.Common/Misc", "UseDocumentOOoLockFile", "false");
    item("/org.openoffice.Office.Common/Misc", "UseDocumentSystemFileLocking", "false");
    item("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3");
    item("/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true");
    item("/org.openoffice.Office.Jobs/Jobs/org.openoffice.Office.Jobs:Job['UpdateCheck']/Arguments", "AutoCheckEnabled",
         "false");
    item("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
    out << "</oor:items>\n";
    if (!out.flush())
        throw std::runtime_error("cannot write the temporary profile");
}

std::string uniquePipeName()
{
    // The process id separates concurrent programs, and the steady clock's tick count separates
    // offices started one after another by the same process.
    return "corvanel-office-" + std::to_string(getpid()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

pid_t startOffice(const std::string& soffice, const std::filesystem::path& profile, const std::string& pipe)
{
    // The accept string must match the URL that the constructor resolves, apart from that URL's
    // uno: prefix.
    std::vector<std::string> args = {soffice,
                                     "--headless",
                                     "--invisible",
                                     "--nologo",
                                     "--norestore",
                                     "--nodefault",
                                     "--nolockcheck",
                                     "--nofirststartwizard",
                                     "-env:UserInstallation=file://" + profile.string(),
                                     "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
    // argv points into the strings of args, so args must stay alive until execv; the trailing null
    // ends the list, as execv requires.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot start LibreOffice: " + std::string(std::strerror(errno)));
    if (child == 0) {
        // Our stdout is the protocol: the office writes nowhere near it.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
        }
        // The office gets SIGKILL if its parent dies first; if execv fails, the child exits with
        // 127 without running any of this process's cleanup.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// The office's process tree: soffice's launcher runs the office itself as its own child.
std::vector<pid_t> processTree(pid_t root)
{
    std::vector<pid_t> tree = {root};
    // Indexes rather than iterates, because matching children are appended during the scan; each
    // pass rescans /proc for processes whose PPid equals tree[i], so grandchildren turn up in
    // later passes. Example: soffice 100 with child 101 gives {100, 101}.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream status(entry.path() / "status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("PPid:", 0) == 0) {
                    // The number starts after the five characters of "PPid:", and atoi skips the
                    // whitespace before it.
                    if (std::atoi(line.c_str() + 5) == tree[i])
                        tree.push_back(std::stoi(name));
                    break;
                }
            }
        }
    }
    return tree;
}

// What a signal handler needs to end the office and clean up, prepared beforehand: it may only kill and exec.
struct EmergencyStop
{
    std::array<pid_t, 4> office{};
    std::array<char, 4096> profile{};
    std::array<char, 4096> pipe{};
} emergency;

void copyInto(std::array<char, 4096>& target, const std::string& text)
{
    // Keeps at most 4095 characters so the buffer always ends in a terminator; a 5000-character
    // text keeps its first 4095, and target[4095] becomes the terminator.
    const auto length = std::min(text.size(), target.size() - 1);
    std::copy_n(text.begin(), length, target.begin());
    target[length] = '\0';
}

extern "C" void stopOnSignal(int)
{
    for (pid_t pid : emergency.office) {
        if (pid > 0)
            kill(pid, SIGKILL);
    }
    // Replacing the process with rm deletes the profile and socket after the kills; when no
    // profile was recorded, or execl fails, the process exits with status 1.
    if (emergency.profile[0])
        execl("/bin/rm", "rm", "-rf", "--", emergency.profile.data(), emergency.pipe.data(),
              static_cast<char*>(nullptr));
    _exit(1);
}

// The socket LibreOffice's named pipe leaves behind in the temporary folder.
std::string pipeSocket(const std::string& pipe)
{
    return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe;
}

} // namespace

void endOfficeOnSignals()
{
    // Value-initialised, so sa_flags is zero, and no signal other than the one being handled is
    // blocked while the handler runs.
    struct sigaction action
    {
    };
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

Office::Office(const std::string& soffice)
{
    // UNO's own bootstrap comes from the program folder whose libraries this program is linked with, not
    // from beside the soffice it starts: that may be a wrapper script anywhere on the PATH.
    const std::filesystem::path fundamentals = std::filesystem::path(CORVANEL_LIBREOFFICE_PROGRAM) / "fundamentalrc";
    if (!std::filesystem::is_regular_file(fundamentals))
        throw std::runtime_error("LibreOffice's program folder lacks " + fundamentals.string() +
                                 " (is libreoffice-core installed?)");

    m_profile = makeProfileFolder();
    try {
        writeProfileSettings(m_profile);
        // Must be set before defaultBootstrap_InitialComponentContext, which reads URE_BOOTSTRAP
        // to find fundamentalrc.
        rtl::Bootstrap::set(toOUString("URE_BOOTSTRAP"), toOUString("vnd.sun.star.pathname:" + fundamentals.string()));
        try {
            m_local = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException& e) {
            throw std::runtime_error("cannot start UNO: " + std::string(e.getMessage().toUtf8().getStr()));
        }
        const auto resolver = css::bridge::UnoUrlResolver::create(m_local);

        const std::string pipe = uniquePipeName();
        m_socket = pipeSocket(pipe);
        // The emergency record gets the paths before the fork and the child's pid right after it,
        // so a signal from then on still kills the office and removes its files.
        copyInto(emergency.profile, m_profile.string());
        copyInto(emergency.pipe, m_socket);
        m_child = startOffice(soffice, m_profile, pipe);
        emergency.office[0] = m_child;
        const rtl::OUString url = toOUString("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
        // Polls every 100 ms: a NoConnectException means the pipe is not listening yet, and the
        // loop stops early once the child has exited; any other UNO error leaves the loop for the
        // outer handler.
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!m_remote.is()) {
            try {
                m_remote.set(resolver->resolve(url), css::uno::UNO_QUERY_THROW);
            } catch (const css::connection::NoConnectException&) {
                if (!running())
                    throw std::runtime_error("LibreOffice ended before it could be reached");
                if (std::chrono::steady_clock::now() > deadline)
                    throw std::runtime_error("LibreOffice could not be reached within 120 s");
                std::this_thread::sleep_for(100ms);
            }
        }
        m_desktop = css::frame::Desktop::create(m_remote);
        // The tree is read only once the office answers; no more than its first four ids fit the
        // emergency record.
        const auto tree = processTree(m_child);
        std::copy_n(tree.begin(), std::min(tree.size(), emergency.office.size()), emergency.office.begin());
    } catch (const css::uno::Exception& e) {
        shutDown();
        throw std::runtime_error("cannot reach LibreOffice: " + std::string(e.Message.toUtf8().getStr()));
    } catch (...) {
        shutDown();
        throw;
    }
}

Office::~Office()
{
    shutDown();
}

bool Office::running()
{
    if (m_child < 0)
        return false;
    int status = 0;
    // With WNOHANG, the pid comes back only once the child has exited, and that call also reaps
    // it; setting m_child to -1 keeps later calls from waiting on a pid that may be reused.
    if (waitpid(m_child, &status, WNOHANG) == m_child) {
        m_child = -1;
        return false;
    }
    return true;
}

void Office::shutDown()
{
    if (m_desktop.is()) {
        try {
            m_desktop->terminate();
        } catch (const css::uno::Exception&) {
            // The connection goes down with the office; that is the expected end.
        }
    }
    m_desktop.clear();
    m_remote.clear();
    // Gives the office five seconds, checked every 50 ms, to exit on its own before its whole
    // process tree is killed and the child reaped.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    if (running()) {
        for (pid_t pid : processTree(m_child))
            kill(pid, SIGKILL);
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
    emergency = {};
    // The local context holds the service manager and the connection: ending it frees them.
    if (css::uno::Reference<css::lang::XComponent> local{m_local, css::uno::UNO_QUERY}; local.is())
        local->dispose();
    m_local.clear();
    std::error_code ignored;
    if (!m_profile.empty())
        std::filesystem::remove_all(m_profile, ignored);
    if (!m_socket.empty())
        std::filesystem::remove(m_socket, ignored);
    m_profile.clear();
    m_socket.clear();
}

} // namespace office
