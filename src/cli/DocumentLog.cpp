/*
 * Builds the one-line stderr reports. ReportLine puts the program name and the quoted subject
 * first, quotes the subject, its file name and the other names wherever the text mentions them,
 * flattens line breaks and escapes what is left. DocumentLog turns failure reports, messages and
 * questions into such lines.
 */
#include "cli/DocumentLog.h"

#include "common/PathHelpers.h"
#include "common/TerminalText.h"

#include <algorithm>
#include <utility>

namespace cli {

namespace {

std::string flatten(const std::string& text)
{
    std::string line;
    bool pendingSpace = false;
    for (const char c : text) {
        // "Could not save.\r\nDisk full" becomes "Could not save. Disk full"; leading and trailing
        // breaks leave no space.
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

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a quoted form that contains the name is not
    // replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Each name that needs quoting, in the engine's double quotes or bare, replaced by its quoted form;
// longer names first, so a path goes before the file name it ends in.
std::string quoteNames(std::string text, std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& name : names) {
        const std::string quoted = common::QuotedForTerminal(name);
        if (name.empty() || quoted == name)
            continue;
        // The double-quoted form goes first so the name does not end up inside both kinds of
        // quotes.
        replaceAll(text, "\"" + name + "\"", quoted);
        replaceAll(text, name, quoted);
    }
    return text;
}

} // namespace

std::string ReportLine(const std::string& subject, const std::string& text, const std::vector<std::string>& names)
{
    std::vector<std::string> all = names;
    // The subject and its file name are added so that mentions of either in the text are quoted
    // too.
    all.push_back(subject);
    all.push_back(common::FileNameFromPath(subject));
    std::string line = "corvanel-batch: ";
    if (!subject.empty())
        line += common::QuotedForTerminal(subject) + ": ";
    return line + common::EscapedForTerminal(flatten(quoteNames(text, std::move(all))));
}

void DocumentLog::report(const app::FailureReport& report)
{
    // The line reads "description (location at line N)", with location placed directly before "at
    // line".
    add(report.description + " (" + report.location + "at line " + std::to_string(report.line) + ")");
}

void DocumentLog::message(const std::string& text, const std::string&, app::MessageIcon)
{
    add(text);
}

bool DocumentLog::askYesNo(const std::string& text, const std::string&, bool)
{
    add(text);
    // No one can answer, so the answer is always No.
    return false;
}

} // namespace cli
