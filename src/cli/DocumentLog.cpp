#include "cli/DocumentLog.h"

namespace cli {

namespace {

std::string flatten(const std::string& text)
{
    std::string line;
    bool pendingSpace = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            pendingSpace = !line.empty();
            continue;
        }
        if (pendingSpace && c != ' ' && line.back() != ' ')
            line += ' ';
        pendingSpace = false;
        line += c;
    }
    return line;
}

} // namespace

std::string ReportLine(const std::string& subject, const std::string& text)
{
    std::string line = "corvanel-batch: ";
    if (!subject.empty())
        line += subject + ": ";
    return line + flatten(text);
}

void DocumentLog::report(const app::FailureReport& report)
{
    add(report.description + " (" + report.location + "at line " + std::to_string(report.line) + ")");
}

void DocumentLog::message(const std::string& text, const std::string&, app::MessageIcon)
{
    add(text);
}

bool DocumentLog::askYesNo(const std::string& text, const std::string&, bool)
{
    add(text);
    return false;
}

} // namespace cli
