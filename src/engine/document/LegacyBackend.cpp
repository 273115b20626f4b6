// The back end for .doc, .dot, .rtf and .odt documents: LibreOffice, run headless, through the bridge program.
#include "engine/document/LegacyBackend.h"

#include "engine/office/OfficeSession.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace engine {

namespace {

using package::Quoted;

const std::string kOpen = "cannot be opened";
const std::string kClean = "cannot be cleaned";
// applyRevisions only checks whether a story name is empty, so this text is never sent to the
// bridge.
const Document::Story kWholeDocument = "document";

// The bridge is given absolute paths for open and store; if the path cannot be made absolute, it
// is passed on unchanged instead of failing.
std::string absolute(const std::string& path)
{
    std::error_code error;
    const auto full = std::filesystem::absolute(path, error);
    return error ? path : full.string();
}

// Ends a message with a full stop unless it already has one, so "timed out" becomes "timed out.";
// an empty text stays empty.
std::string sentence(std::string text)
{
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

// The requests that bring a document opened again to where it was.
bool changesTheDocument(const std::string& command)
{
    // These are the requests that callRestartingOnce records and replays, in order, into a new
    // office; people, text, store and close are never recorded.
    return command == "open" || command == "unprotect" || command == "tracking" || command == "remove-frame" ||
           command == "apply";
}

// Any other name, including "none" and names the bridge may add, maps to Protection::None.
Protection protectionNamed(const std::string& name)
{
    if (name == "readonly")
        return Protection::ReadOnly;
    if (name == "comments")
        return Protection::CommentsOnly;
    if (name == "forms")
        return Protection::FormFieldsOnly;
    if (name == "changes")
        return Protection::TrackedChangesOnly;
    return Protection::None;
}

} // namespace

// Any format other than RTF and OpenDocument text is named as Word 97 documents.
std::string LegacyKind(package::FileFormat format)
{
    switch (format) {
    case package::FileFormat::Rtf:
        return "RTF documents";
    case package::FileFormat::OpenDocumentText:
        return "OpenDocument text documents";
    default:
        return "Word 97 documents";
    }
}

LegacyBackend::LegacyBackend(const std::string& path, package::FileFormat format)
    : m_path(path), m_kind(LegacyKind(format)), m_session(office::Session::Shared())
{
    // The lease is taken before the open request; if the session refuses it, that is reported as
    // the document not opening, with the office's message as a sentence.
    try {
        m_lease = m_session->lockForDocument();
    } catch (const office::Failure& failure) {
        throw Error(Quoted(m_path) + " " + kOpen + ": " + sentence(failure.what()));
    }
    // count throws if changes, comments, frames, tracking or password is missing or not a plain
    // number, so an object is only built with all five known; protection alone may be absent and
    // then reads as none.
    const Fields opened = call({"open", absolute(path)}, kOpen);
    setChanges(count(opened, "changes"), opened);
    m_contents.comments = count(opened, "comments");
    m_contents.frames = count(opened, "frames");
    m_contents.trackingOn = count(opened, "tracking") != 0;
    const auto protection = opened.find("protection");
    m_contents.protection = protectionNamed(protection == opened.end() ? "none" : protection->second);
    m_contents.protectionHasPassword = count(opened, "password") != 0;
}

LegacyBackend::~LegacyBackend()
{
    // close can throw, and a destructor must not let an exception escape.
    try {
        close();
    } catch (...) {
        // The office is ended or restarted for the next document anyway.
    }
}

LegacyBackend::Fields LegacyBackend::call(const std::vector<std::string>& request, const std::string& failure)
{
    // A key that comes more than once keeps its last value here; exchange keeps every occurrence.
    Fields fields;
    for (const auto& [key, value] : exchange(request, failure))
        fields[key] = value;
    return fields;
}

std::vector<std::pair<std::string, std::string>> LegacyBackend::exchange(const std::vector<std::string>& request,
                                                                         const std::string& failure)
{
    // Once the office has lost the document, every later request fails at once with the same
    // message and never reaches the session.
    requireOpen();
    if (!m_lost.empty())
        throw Error(m_lost);
    try {
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& field : callRestartingOnce(request)) {
            // A field without '=' becomes a key with an empty value, so "done" gives ("done", "");
            // only the first '=' splits, so "a=b=c" gives ("a", "b=c").
            const auto equals = field.find('=');
            fields.emplace_back(field.substr(0, equals), equals == std::string::npos ? "" : field.substr(equals + 1));
        }
        return fields;
    } catch (const office::Failure& office) {
        // Failures other than a timeout or a stop leave m_lost empty, so the next request is still
        // sent.
        const std::string message = Quoted(m_path) + " " + failure + ": " + sentence(office.what());
        // The document was open in an office that is gone; its next step cannot work either.
        if (office.kind() == office::Failure::Kind::TimedOut || office.kind() == office::Failure::Kind::Stopped)
            m_lost = message;
        throw Error(message);
    }
}

std::vector<std::string> LegacyBackend::callRestartingOnce(const std::vector<std::string>& request)
{
    std::vector<std::string> reply;
    try {
        reply = m_session->call(request, m_kind);
    } catch (const office::Failure& office) {
        // LibreOffice now and then crashes on a document it reads fine the next time: once per document, a
        // new office opens it again and is taken through the steps done so far. A timeout is not retried.
        if (office.kind() != office::Failure::Kind::Stopped || m_restarted)
            throw;
        // Set before the replay, so a stop during the replay or during the retried request is
        // thrown rather than starting yet another office.
        m_restarted = true;
        // The replay starts with the recorded open, and it brings the new office to where the
        // document was before this request; the replies are discarded.
        for (const auto& step : m_steps)
            m_session->call(step, m_kind);
        reply = m_session->call(request, m_kind);
    }
    // A request is recorded only once it has a reply, so a request that failed is never replayed.
    if (changesTheDocument(request.front()))
        m_steps.push_back(request);
    return reply;
}

std::size_t LegacyBackend::count(const Fields& fields, const std::string& key) const
{
    const auto found = fields.find(key);
    // Only a whole unsigned decimal is accepted: "3" gives 3, while "", "-1", "3 " and "3x" fall
    // through to the error, as does a missing key.
    std::size_t value = 0;
    if (found != fields.end()) {
        const std::string& text = found->second;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size())
            return value;
    }
    throw Error(Quoted(m_path) + " " + kClean + ": LibreOffice's bridge gave no " + key + " count.");
}

const std::string& LegacyBackend::path() const
{
    return m_path;
}

// LibreOffice keeps no story with a change: every one counts as the main text's, by the kinds the bridge
// tells apart (a change of a kind it does not tell counts as other).
void LegacyBackend::setChanges(std::size_t total, const Fields& kinds)
{
    // The total of every story is counted as the main text's.
    m_contents.revisions.main = total;
    ChangeKinds& main = m_contents.changesIn(StoryKind::Main);
    // Reset first, so a kind missing from a later reply does not keep its count from an earlier
    // one.
    main = ChangeKinds{};
    const std::pair<const char*, std::size_t ChangeKinds::*> known[] = {{"insertions", &ChangeKinds::insertions},
                                                                        {"deletions", &ChangeKinds::deletions},
                                                                        {"formatting", &ChangeKinds::formatting},
                                                                        {"tableRows", &ChangeKinds::tableRows},
                                                                        {"tableCells", &ChangeKinds::tableCells}};
    for (const auto& [key, member] : known)
        if (kinds.contains(key))
            main.*member = count(kinds, key);
    // The kinds not told apart make up the rest: a total of 10 with 4 insertions and 3 deletions
    // leaves 3 as other; std::min makes other 0 instead of wrapping when the kinds add up to more
    // than the total.
    main.other = total - std::min(total, main.total());
}

Contents LegacyBackend::inspect()
{
    requireOpen();
    // Works on a copy, so the people and properties added below never reach m_contents, and each
    // call starts again from the counts.
    Contents contents = m_contents;
    // The names a document holds are asked for only here: cleaning does not need them.
    for (const auto& entry : exchange({"people"}, kOpen)) {
        // exchange is used rather than call because a place repeats once for each name; each field
        // is a place and a name.
        const std::string& where = entry.first;
        const std::string& name = entry.second;
        // These entries are property names, not people.
        if (where == "customProperty") {
            contents.customProperties.push_back(name);
            continue;
        }
        // People are merged by exact name and keep each distinct place once, in first-seen order:
        // ("x","A"), ("y","A"), ("x","A") give one person A with places x and y.
        auto person = std::find_if(contents.people.begin(), contents.people.end(),
                                   [&name](const Person& known) { return known.name == name; });
        if (person == contents.people.end())
            person = contents.people.insert(contents.people.end(), Person{name, {}});
        if (std::find(person->where.begin(), person->where.end(), where) == person->where.end())
            person->where.push_back(where);
    }
    return contents;
}

Protection LegacyBackend::protection()
{
    requireOpen();
    return m_contents.protection;
}

void LegacyBackend::unprotect()
{
    requireOpen();
    // The password check comes first, so a document flagged with a password fails even when its
    // protection reads as none.
    if (m_contents.protectionHasPassword)
        throw Error(Quoted(m_path) + " is protected with a password; its protection cannot be removed without it.");
    if (m_contents.protection == Protection::None)
        return;
    // The cached protection changes only after the bridge has succeeded.
    call({"unprotect"}, kClean);
    m_contents.protection = Protection::None;
}

bool LegacyBackend::tracking()
{
    requireOpen();
    return m_contents.trackingOn;
}

void LegacyBackend::setTracking(bool on)
{
    // The request is sent even when tracking is already as asked; requireOpen is not called here,
    // but exchange calls it before sending.
    call({"tracking", on ? "1" : "0"}, kClean);
    m_contents.trackingOn = on;
}

std::size_t LegacyBackend::frameCount()
{
    requireOpen();
    return m_contents.frames;
}

Document::FrameRef LegacyBackend::frame(std::size_t index)
{
    requireOpen();
    // A frame is referred to by its index; the message numbers frames from 1.
    if (index >= m_contents.frames)
        throw Error("The document has no frame " + std::to_string(index + 1) + ".");
    return index;
}

bool LegacyBackend::frameInTable(Document::FrameRef)
{
    requireOpen();
    // The bridge reports no tables around frames, so every frame counts as outside one.
    return false;
}

void LegacyBackend::removeFrame(Document::FrameRef frame)
{
    // The count is taken from the bridge's reply rather than decremented.
    m_contents.frames = count(call({"remove-frame", std::to_string(frame)}, kClean), "frames");
}

void LegacyBackend::unwrapTableAround(Document::FrameRef frame)
{
    // With no tables known, unwrapping a frame's table comes down to removing the frame.
    removeFrame(frame);
}

std::vector<Document::Story> LegacyBackend::documentStories()
{
    requireOpen();
    return {kWholeDocument};
}

std::size_t LegacyBackend::sectionCount()
{
    requireOpen();
    // No sections are reported; the one whole-document story stands for headers and footers too.
    return 0;
}

Document::Story LegacyBackend::headerFooter(std::size_t, bool, int kind)
{
    requireOpen();
    if (kind < 1 || kind > 3)
        throw Error("There is no header or footer kind " + std::to_string(kind) + "; the kinds are 1 to 3.");
    // A valid kind gives an empty story, which applyRevisions skips.
    return {};
}

void LegacyBackend::applyRevisions(const std::vector<Document::Story>& stories, Mode mode)
{
    // Nothing is sent when every story given is empty, for example a list of only headers and
    // footers.
    requireOpen();
    // The first call takes every story at once; headers and footers asked for later are done already.
    if (m_applied || std::all_of(stories.begin(), stories.end(), [](const auto& story) { return story.empty(); }))
        return;
    // The counts in the reply replace the cached change counts, so any changes the bridge still
    // reports stay visible to inspect.
    const Fields applied = call({"apply", mode == Mode::Accept ? "accept" : "reject"}, kClean);
    setChanges(count(applied, "changes"), applied);
    // Set only after success, so a failed apply can be tried again.
    m_applied = true;
}

package::StagedFile LegacyBackend::stage(const std::string& target)
{
    requireOpen();
    // The bridge writes the document to the temporary path; the error message names the target,
    // not the temporary file.
    return package::StageReplacement(target, m_path, [&](const std::string& temp) {
        call({"store", absolute(temp)}, "cannot be saved as " + Quoted(target));
    });
}

std::string LegacyBackend::text()
{
    // A reply without a text field gives an empty string.
    const Fields fields = call({"text"}, kClean);
    const auto found = fields.find("text");
    return found == fields.end() ? std::string() : found->second;
}

void LegacyBackend::close()
{
    // A second close, or a close after the lease is gone, does nothing.
    if (!m_lease)
        return;
    try {
        // No close is sent once the office has lost the document.
        if (m_lost.empty())
            m_session->call({"close"}, m_kind);
    } catch (const office::Failure&) {
        // A document that cannot be closed is left to the office's restart.
    }
    // The lease is released whether or not the close request succeeded, so requireOpen fails from
    // here on.
    m_lease.reset();
}

void LegacyBackend::requireOpen() const
{
    if (!m_lease)
        throw Error("The document " + Quoted(m_path) + " was closed when its application quit.");
}

} // namespace engine
