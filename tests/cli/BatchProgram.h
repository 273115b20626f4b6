// Runs the built corvanel-batch as a child process and keeps what it wrote.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr int kChildSetupFailed = 126;

struct ProgramResult
{
    int status = -1; // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// text cut at its line breaks.
std::vector<std::string> Lines(const std::string& text);

// Runs corvanel-batch with args; its output and errors are captured through files in scratchFolder.
// inChild, when given, runs in the child just before the program starts (after the captures are set up);
// it may change the child's streams, limits or user, and returns false when it cannot (the status is then
// kChildSetupFailed).
ProgramResult RunBatchProgram(const std::vector<std::string>& args, const std::string& scratchFolder,
                              const std::function<bool()>& inChild = nullptr);

} // namespace testsupport
