// A stand-in for the LibreOffice bridge program: a python3 script answering its line protocol, with
// faults chosen by the document's own text.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Writes the fake bridge and an empty "soffice" into folder. The fake keeps its state in folder: how often
// it started (starts), the process group of each start (groups), and every request (requests).
// A document whose text holds "hang" makes `apply` hang, "crash-always" makes it die of SIGSEGV,
// "crash-once" makes the first such apply in folder die of it, "garbage" makes it answer something that is
// not a reply; the file "exit-at-first-start" in folder makes its first
// start end at once. `store` writes "accept:" or "reject:" (the last apply) and the document's text; the
// answer to `open` counts 2 changes, 1 frame, tracking on.
struct FakeBridge
{
    explicit FakeBridge(const std::string& folder);

    // The environment a program needs to run the fake: NAME=VALUE entries (bridge, PATH, time limit).
    std::vector<std::string> environment(int timeoutSeconds = 2) const;
    // Sets that environment in this process.
    void install(int timeoutSeconds = 2) const;

    int starts() const;
    std::vector<int> groups() const;
    std::string requests() const;

    std::string folder;
    std::string program;
};

// True when no process is left in the process group.
bool ProcessGroupGone(int group);
// Number of this process's children that ended and were not reaped.
int ZombieChildren();

} // namespace testsupport
