/*
 * Helpers for tests that run the built batch program as a separate process. RunBatchProgram forks,
 * and the child sends its standard output and error into two files in the scratch folder, runs the
 * optional setup hook, then replaces itself with the program. The parent waits for the child, then
 * reads both files back with ReadWholeFile. Lines splits that captured text for line-by-line
 * checks.
 */
#include "BatchProgram.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // getline drops each '\n'. A last line without a break is still kept, and text that ends in
    // "\n" gives no empty last element.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramResult RunBatchProgram(const std::vector<std::string>& args, const std::string& scratchFolder,
                              const std::function<bool()>& inChild)
{
    const std::string outPath = scratchFolder + "/stdout.txt";
    const std::string errPath = scratchFolder + "/stderr.txt";
    // execv needs a null-terminated array of char*. Its pointers point into argvText, so argvText
    // must outlive the execv call.
    std::vector<std::string> argvText{CORVANEL_BATCH_PROGRAM};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failed open or redirect exits with 127. _exit skips atexit handlers and stdio
        // flushing, so the child never runs the parent's cleanup.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        if (inChild && !inChild())
            ::_exit(kChildSetupFailed);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProgramResult result;
    int status = 0;
    // status stays -1 when fork or waitpid fails or the child ends by a signal. Both files are
    // read either way.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
}

} // namespace testsupport
