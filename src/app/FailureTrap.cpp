#include "app/FailureTrap.h"

#include <stdexcept>

namespace app {

std::string FormatFailureMessage(const FailureReport& report, std::string_view supportEmail)
{
    std::string text = report.description;
    text += "\r\n";
    text += report.location;
    text += "at line ";
    text += std::to_string(report.line);
    text += "\r\r";
    text += "Please email screenshot of this message to ";
    text += supportEmail;
    return text;
}

std::string DescribeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown failure";
    }
}

void Trap::reportCurrent()
{
    FailureReport report{DescribeCurrentException(), m_location, m_line};
    try {
        m_reporter.report(report);
    } catch (...) {
        // A reporter that cannot show its report must not take the procedure down with it.
    }
}

} // namespace app
