// The command line of corvanel-batch: what it accepts and how it is read.
#pragma once

#include "revisions/Word1.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cli {

// What the run does: clean the documents into the output folder, or only look at them.
enum class Command { Clean, Inspect };

// A run as the command line asks for it.
struct CliOptions
{
    Command command = Command::Clean;
    revisions::Mode mode = revisions::Mode::Accept;
    bool turnOffTracking = false;
    revisions::Removals removals;
    // Extension a folder's files must have ("*" takes every file); unset takes every Word document.
    std::optional<std::string> extension;
    // Documents processed at the same time, at least 1.
    unsigned jobs = 1;
    std::string outputFolder;
    // inspect: one JSON object per document; tracking, hidden text, protection and variables count too.
    bool json = false;
    bool strict = false;
    // Files and folders in the order given.
    std::vector<std::string> paths;
};

// The command line asked for the usage text or the version.
enum class InfoRequest { Help, Version };

// Why the command line cannot be used; the text is shown to the user.
struct UsageError
{
    std::string message;
};

// Reads the arguments after the program name; defaultJobs is taken when --jobs is absent.
std::variant<CliOptions, InfoRequest, UsageError> ParseCommandLine(const std::vector<std::string>& args,
                                                                   unsigned defaultJobs);

// The text --help prints.
std::string UsageText();

} // namespace cli
