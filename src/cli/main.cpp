// corvanel-batch: accepts or rejects every tracked change of Word documents from the command line.
#include "cli/BatchCommand.h"
#include "cli/CliOptions.h"
#include "cli/SafeToSendCommand.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> interrupted{false};

// The first Ctrl+C lets the documents under way finish cleanly; a second one ends the program at once.
extern "C" void requestStop(int signalNumber)
{
    interrupted = true;
    std::signal(signalNumber, SIG_DFL);
}

// Started with a standard stream closed (2>&-), the program's next open file would take its number and
// receive the reports; /dev/null keeps those numbers taken.
void holdStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && ::open("/dev/null", O_RDWR | O_CLOEXEC) != fd)
            return;
}

} // namespace

int main(int argc, char** argv)
{
    holdStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const unsigned cores = std::thread::hardware_concurrency();
    const auto parsed = cli::ParseCommandLine(args, cores == 0 ? 1 : cores);
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
        std::cerr << "corvanel-batch: " << error->message << "\nTry 'corvanel-batch --help' for more information.\n";
        return cli::kBadUsage;
    }
    if (const auto* request = std::get_if<cli::InfoRequest>(&parsed)) {
        if (*request == cli::InfoRequest::Help)
            std::cout << cli::UsageText();
        else
            std::cout << "corvanel-batch " << CORVANEL_VERSION << '\n';
        return cli::kAllSaved;
    }
    const auto& options = std::get<cli::CliOptions>(parsed);
    try {
        // A reader that goes away (| head) ends only the reports: a failed write leaves the stream failed
        // and silent, and the documents are still all done.
        std::signal(SIGPIPE, SIG_IGN);
        // Inspection writes nothing, so an interruption may end it at once.
        if (options.command == cli::Command::Inspect)
            return cli::RunSafeToSendCommand(options, std::cout, std::cerr);
        static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
        engine::NativeAutomation automation;
        return cli::RunBatchCommand(options, automation, std::cerr, ::isatty(2) != 0,
                                    [] { return interrupted.load(); });
    } catch (const std::exception& error) {
        std::cerr << "corvanel-batch: " << error.what() << '\n';
        return cli::kSomeNotSaved;
    }
}
