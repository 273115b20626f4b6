// The current user's processes, read from /proc.
#pragma once

#include "engine/WordAutomation.h"

#include <string>

namespace engine {

class ProcProcessList : public ProcessList
{
public:
    // procRoot is the proc file system's mount point; tests may point it elsewhere.
    explicit ProcProcessList(std::string procRoot = "/proc");
    std::vector<ProcessInfo> currentUserProcesses() override;

private:
    std::string m_procRoot;
};

} // namespace engine
