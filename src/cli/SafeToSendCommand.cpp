/*
 * Inspects documents without changing them and reports what each one holds, as one text or JSON
 * line per document. RunSafeToSendCommand collects the paths, runs engine::Document::inspectFile
 * on them through OrderedRun, then takes the results back in input order and writes each report as
 * soon as its turn comes. The kKinds table drives both report formats: it pairs each ChangeKinds
 * counter with its JSON key and its singular word. A document that cannot be read becomes an error
 * line rather than stopping the run, and the exit status is 0 only when nothing was flagged and
 * every document was read.
 */
#include "cli/SafeToSendCommand.h"

#include "cli/BatchCommand.h"
#include "cli/DocumentCollection.h"
#include "cli/DocumentLog.h"
#include "cli/OrderedRun.h"
#include "common/TerminalText.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace cli {

namespace {

using engine::ChangeKinds;
using engine::Contents;
using engine::StoryKind;

// One row per change kind. Adding a row is enough for both the text line and the JSON object to
// pick up a new counter.
struct KindField
{
    const char* key;
    // Pointer to a member of ChangeKinds, read as contents.changes[story].*count so that one row
    // serves every story.
    std::size_t ChangeKinds::*count;
    const char* one; // the kind in the text report, singular
};

// The row order sets the order of kinds in the text line and the key order of the JSON byKind and
// byStory objects, because ordered_json keeps insertion order.
constexpr KindField kKinds[] = {
    {"insertions", &ChangeKinds::insertions, "insertion"},
    {"deletions", &ChangeKinds::deletions, "deletion"},
    {"moves", &ChangeKinds::moves, "move"},
    {"formatting", &ChangeKinds::formatting, "formatting change"},
    {"tableRows", &ChangeKinds::tableRows, "table row"},
    {"tableCells", &ChangeKinds::tableCells, "table cell"},
    {"other", &ChangeKinds::other, "other change"},
};

// Shared by the text and JSON reports. Protection::None breaks out of the switch and reaches the
// common "none" return.
const char* protectionName(engine::Protection protection)
{
    switch (protection) {
    case engine::Protection::TrackedChangesOnly:
        return "trackedChangesOnly";
    case engine::Protection::CommentsOnly:
        return "commentsOnly";
    case engine::Protection::FormFieldsOnly:
        return "formFieldsOnly";
    case engine::Protection::ReadOnly:
        return "readOnly";
    case engine::Protection::None:
        break;
    }
    return "none";
}

// A plain cast, so index i of contents.changes is named by the StoryKind whose value is i.
StoryKind storyAt(std::size_t index)
{
    return static_cast<StoryKind>(index);
}

// Example: counted(1, "comment") gives "1 comment" and counted(3, "comment") gives "3 comments". A
// count of 0 takes the plural, as in "0 documents". An irregular plural is passed as many.
std::string counted(std::size_t count, const std::string& one, const std::string& many = "")
{
    return std::to_string(count) + " " + (count == 1 ? one : many.empty() ? one + "s" : many);
}

// Joins the names with ", ", each quoted for the terminal. An empty vector gives an empty string.
std::string quotedList(const std::vector<std::string>& names)
{
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : ", ") + common::QuotedForTerminal(name);
    return list;
}

// Example: insertions 3 and deletions 2 in one story give "5 tracked changes (<story>: 3
// insertions, 2 deletions)". Stories whose counts are all zero are left out. When every story is
// left out, only the total remains.
std::string changesText(const Contents& contents)
{
    std::string stories;
    for (std::size_t story = 0; story < engine::kStoryKinds; ++story) {
        std::string kinds;
        for (const KindField& kind : kKinds)
            if (const std::size_t count = contents.changes[story].*kind.count; count > 0)
                kinds += (kinds.empty() ? "" : ", ") + counted(count, kind.one);
        if (!kinds.empty())
            stories +=
                (stories.empty() ? "" : "; ") + std::string(engine::StoryKindName(storyAt(story))) + ": " + kinds;
    }
    // The total comes from contents.revisions, not from summing contents.changes, so the figure in
    // front is read separately from the breakdown.
    std::string text = counted(contents.revisions.total(), "tracked change");
    return stories.empty() ? text : text + " (" + stories + ")";
}

} // namespace

// Tracked changes, comments and names flag a document in either mode. The remaining checks count
// only when strict is set. The result feeds both the flagged count and the exit status.
bool HoldsSomethingToRemove(const Contents& contents, bool strict)
{
    if (contents.revisions.total() > 0 || contents.comments > 0 || !contents.people.empty())
        return true;
    return strict &&
           (contents.trackingOn || contents.hiddenText > 0 || contents.protection != engine::Protection::None ||
            !contents.variables.empty() || !contents.customProperties.empty());
}

// Items appear in a fixed order, joined by "; " after the quoted path. Example: "report.docx: 1
// comment; tracking on".
std::string ReportTextLine(const std::string& path, const Contents& contents)
{
    std::vector<std::string> found;
    if (contents.revisions.total() > 0)
        found.push_back(changesText(contents));
    if (contents.comments > 0)
        found.push_back(counted(contents.comments, "comment"));
    if (!contents.people.empty()) {
        // Example: "2 names: Ann (a, b), Bo (c)". Names are quoted for the terminal, but the where
        // entries are written as they are.
        std::string people = counted(contents.people.size(), "name") + ":";
        for (std::size_t i = 0; i < contents.people.size(); ++i) {
            const engine::Person& person = contents.people[i];
            people += (i == 0 ? " " : ", ") + common::QuotedForTerminal(person.name) + " (";
            for (std::size_t k = 0; k < person.where.size(); ++k)
                people += (k == 0 ? "" : ", ") + person.where[k];
            people += ")";
        }
        found.push_back(people);
    }
    if (contents.trackingOn)
        found.emplace_back("tracking on");
    if (contents.hiddenText > 0)
        found.push_back(counted(contents.hiddenText, "run of hidden text", "runs of hidden text"));
    if (contents.protection != engine::Protection::None)
        found.push_back(std::string("protection ") + protectionName(contents.protection) +
                        (contents.protectionHasPassword ? " with a password" : ""));
    if (!contents.variables.empty())
        found.push_back(counted(contents.variables.size(), "document variable") + ": " +
                        quotedList(contents.variables));
    if (!contents.customProperties.empty())
        found.push_back(counted(contents.customProperties.size(), "custom property", "custom properties") + ": " +
                        quotedList(contents.customProperties));
    std::string line = common::QuotedForTerminal(path) + ":";
    // The path is still written, so every document gets exactly one line.
    if (found.empty())
        return line + " nothing found";
    for (std::size_t i = 0; i < found.size(); ++i)
        line += (i == 0 ? " " : "; ") + found[i];
    return line;
}

// Every story and every kind key is written, even at zero, so each object has the same shape.
// byKind holds each kind's sum over all stories.
std::string ReportJsonLine(const std::string& path, const Contents& contents)
{
    using json = nlohmann::ordered_json;
    json byStory = json::object();
    json byKind = json::object();
    // Starts each kind at 0 so the loop below can add to it through get<std::size_t>().
    for (const KindField& kind : kKinds)
        byKind[kind.key] = 0;
    for (std::size_t story = 0; story < engine::kStoryKinds; ++story) {
        json kinds = json::object();
        for (const KindField& kind : kKinds) {
            const std::size_t count = contents.changes[story].*kind.count;
            kinds[kind.key] = count;
            // Running sum. Example: 2 insertions in one story and 1 in another leave byKind
            // "insertions" at 3.
            byKind[kind.key] = byKind[kind.key].get<std::size_t>() + count;
        }
        kinds["total"] = contents.changes[story].total();
        byStory[engine::StoryKindName(storyAt(story))] = std::move(kinds);
    }
    json people = json::array();
    for (const auto& person : contents.people)
        people.push_back({{"name", person.name}, {"where", person.where}});
    // "ok": true is what sets this line apart from the error lines.
    const json object = {
        {"path", path},
        {"ok", true},
        {"changes", {{"total", contents.revisions.total()}, {"byStory", byStory}, {"byKind", byKind}}},
        {"comments", contents.comments},
        {"people", people},
        {"tracking", contents.trackingOn},
        {"hiddenText", contents.hiddenText},
        {"protection", protectionName(contents.protection)},
        {"protectionPassword", contents.protectionHasPassword},
        {"variables", contents.variables},
        {"customProperties", contents.customProperties},
    };
    // Names are the document's bytes: what is not UTF-8 is replaced rather than refused.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Uses the same "path" and "ok" keys as a readable document's object, with ok false, so a reader
// can tell the two apart by "ok". Bytes in the message that are not UTF-8 are replaced as well.
std::string ReportJsonErrorLine(const std::string& path, const std::string& error)
{
    const nlohmann::ordered_json object = {{"path", path}, {"ok", false}, {"error", error}};
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int RunSafeToSendCommand(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    // An empty result returns kBadUsage before any inspection starts.
    const std::vector<std::string> documents =
        CollectDocumentsReporting(options.paths, options.extension, err, "inspect");
    if (documents.empty())
        return kBadUsage;

    // contents is empty exactly when inspection threw, and then error holds the message.
    struct Outcome
    {
        std::optional<Contents> contents;
        std::string error;
    };
    const std::size_t count = documents.size();
    // The lambda may run for several indexes at once, up to options.jobs of them. Catching
    // std::exception turns one failed document into an Outcome instead of ending the run.
    OrderedRun<Outcome> run(count, options.jobs, [&](std::size_t i) {
        Outcome outcome;
        try {
            outcome.contents = engine::Document::inspectFile(documents[i]);
        } catch (const std::exception& error) {
            outcome.error = error.what();
        }
        return outcome;
    });
    std::size_t flagged = 0;
    std::size_t unreadable = 0;
    // Outcomes are taken strictly by index, so the output follows the order of documents whatever
    // order the work finishes in. Each line is flushed so a reader sees it at once.
    for (std::size_t i = 0; i < count; ++i) {
        Outcome outcome = std::move(run.take(i).value());
        if (!outcome.contents) {
            ++unreadable;
            // An error line always goes to err. In JSON mode an error object also goes to out, so
            // out still has one line per document.
            err << ReportLine(documents[i], outcome.error) << '\n' << std::flush;
            if (options.json)
                out << ReportJsonErrorLine(documents[i], outcome.error) << '\n' << std::flush;
            continue;
        }
        flagged += HoldsSomethingToRemove(*outcome.contents, options.strict) ? 1 : 0;
        out << (options.json ? ReportJsonLine(documents[i], *outcome.contents)
                             : ReportTextLine(documents[i], *outcome.contents))
            << '\n'
            << std::flush;
    }
    // Written only in text mode, so JSON output stays one object per line. Example: "3 documents
    // inspected: 1 with tracked changes, comments or names, 0 not readable".
    if (!options.json)
        out << counted(count, "document") << " inspected: " << flagged << " with "
            << (options.strict ? "something to remove or check" : "tracked changes, comments or names") << ", "
            << unreadable << " not readable\n";
    // Example: one flagged or one unreadable document among many makes the status 1.
    return flagged == 0 && unreadable == 0 ? 0 : 1;
}

} // namespace cli
