// Runs the built corvanel-batch as a child process and keeps what it wrote.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult
{
    int status = -1; // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Runs corvanel-batch with args; its output and errors are captured through files in scratchFolder.
ProgramResult RunBatchProgram(const std::vector<std::string>& args, const std::string& scratchFolder);

} // namespace testsupport
