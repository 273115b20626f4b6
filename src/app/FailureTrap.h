// Report-and-continue failure trap: a procedure runs as numbered steps, and a failing step
// is reported with its number while the procedure goes on with the next one.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace app {

// One failure as the user is told about it.
struct FailureReport
{
    std::string description; // what went wrong, in the failing component's words
    std::string location;    // the procedure's fixed location string, ending with a space
    int line = 0;            // number of the step that failed
};

// The full text of the "Application Error" box for a report.
std::string FormatFailureMessage(const FailureReport& report, std::string_view supportEmail);

// Receives every report; the window shows a box, the command line prints a line, tests record.
class ErrorReporter
{
public:
    virtual ~ErrorReporter() = default;
    virtual void report(const FailureReport& report) = 0;
};

// The description of the exception being handled.
std::string DescribeCurrentException();

class Trap
{
public:
    Trap(ErrorReporter& reporter, std::string location) : m_reporter(reporter), m_location(std::move(location)) {}

    // Runs one numbered step; a failure is reported and the step counts as done. True when it succeeded.
    template <class Body> bool step(int line, Body&& body)
    {
        m_line = line;
        try {
            std::forward<Body>(body)();
            return true;
        } catch (...) {
            reportCurrent();
            return false;
        }
    }

    // Tests a numbered condition. A failing test is reported and counts as true, so the guarded
    // step runs next, as a report-and-continue trap resumes with the following statement.
    template <class Condition> bool test(int line, Condition&& condition)
    {
        m_line = line;
        try {
            return std::forward<Condition>(condition)();
        } catch (...) {
            reportCurrent();
            return true;
        }
    }

    // Number of the most recent step reached.
    int line() const { return m_line; }
    const std::string& location() const { return m_location; }

private:
    void reportCurrent();

    ErrorReporter& m_reporter;
    std::string m_location;
    int m_line = 0;
};

} // namespace app
