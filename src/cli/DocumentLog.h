// Everything one document's processing tells the user, kept as one line per message for stderr.
#pragma once

#include "app/FailureTrap.h"
#include "app/Prompts.h"

#include <string>
#include <vector>

namespace cli {

// One stderr line about subject (a document's path) saying text, line breaks flattened. The subject and
// the names text may hold (its other paths) are quoted as `ls` quotes them when they hold control
// characters or bytes that are not UTF-8; whatever else of that kind is left is escaped.
std::string ReportLine(const std::string& subject, const std::string& text, const std::vector<std::string>& names = {});

// Collects failure reports and messages about one subject; each instance serves one thread at a time.
class DocumentLog : public app::ErrorReporter, public app::Prompts
{
public:
    // names: paths the messages may mention besides subject (the document's output).
    explicit DocumentLog(std::string subject, std::vector<std::string> names = {})
        : m_subject(std::move(subject)), m_names(std::move(names))
    {
    }

    using app::Prompts::message;
    void report(const app::FailureReport& report) override;
    void message(const std::string& text, const std::string& title, app::MessageIcon icon) override;
    // Nobody can answer on the command line: questions are logged and answered No.
    bool askYesNo(const std::string& text, const std::string& title, bool yesIsDefault) override;
    std::string inputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> openFiles(const std::string&, const std::string&) override { return {}; }
    std::string browseForFolder(const std::string&, const std::string&) override { return {}; }

    // The lines logged, in order.
    const std::vector<std::string>& lines() const { return m_lines; }
    void add(const std::string& text) { m_lines.push_back(line(text)); }
    // The line text would be logged as.
    std::string line(const std::string& text) const { return ReportLine(m_subject, text, m_names); }

private:
    std::string m_subject;
    std::vector<std::string> m_names;
    std::vector<std::string> m_lines;
};

} // namespace cli
