// corvanel-batch: accepts or rejects every tracked change of Word documents from the command line.
#include "cli/BatchCommand.h"
#include "cli/CliOptions.h"

#include <iostream>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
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
    try {
        engine::NativeAutomation automation;
        return cli::RunBatchCommand(std::get<cli::CliOptions>(parsed), automation, std::cerr, ::isatty(2) != 0);
    } catch (const std::exception& error) {
        std::cerr << "corvanel-batch: " << error.what() << '\n';
        return cli::kSomeNotSaved;
    }
}
