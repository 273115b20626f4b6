// The real automation seam: engine instances, and running word processors found in the process list.
#include "engine/automation/ProcProcessList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace engine {

namespace {

struct KnownProcessor
{
    std::string_view marker; // lower-case program name as it shows in the process list
    std::string_view name;
};

// Word first: under Wine it shows only in the command line of a wine process.
constexpr std::array<KnownProcessor, 6> kKnownProcessors = {{
    {"winword.exe", "Microsoft Word"},
    {"soffice.bin", "LibreOffice"},
    {"soffice", "LibreOffice"},
    {"abiword", "AbiWord"},
    {"wps", "WPS Office"},
    {"calligrawords", "Calligra Words"},
}};

std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The program names of a process: its executable and the file name of each command-line word.
bool runs(const ProcessInfo& process, std::string_view marker)
{
    if (lower(process.executable) == marker)
        return true;
    const std::string commandLine = lower(process.commandLine);
    std::size_t start = 0;
    while (start < commandLine.size()) {
        std::size_t end = commandLine.find(' ', start);
        if (end == std::string::npos)
            end = commandLine.size();
        std::string_view word(commandLine.data() + start, end - start);
        const auto separator = word.find_last_of("/\\");
        if (separator != std::string_view::npos)
            word.remove_prefix(separator + 1);
        if (word == marker)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

NativeAutomation::NativeAutomation(std::shared_ptr<ProcessList> processes)
    : m_processes(processes ? std::move(processes) : std::make_shared<ProcProcessList>())
{
}

std::unique_ptr<WordApplication> NativeAutomation::CreateApplication()
{
    return std::make_unique<WordApplication>();
}

std::optional<std::string> NativeAutomation::RunningApplicationName()
{
    const auto processes = m_processes->currentUserProcesses();
    for (const auto& known : kKnownProcessors)
        for (const auto& process : processes)
            if (runs(process, known.marker))
                return std::string(known.name);
    return std::nullopt;
}

} // namespace engine
