// The back end for Word's zipped XML packages: the single steps of engine::Document on a DocumentState.
#include "engine/document/OoxmlBackend.h"

#include "engine/document/ContentsScan.h"
#include "engine/document/DocumentState.h"
#include "engine/frames/Frames.h"
#include "engine/ooxml/CommentMarks.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/XmlWalk.h"
#include "engine/package/FormatDetection.h"
#include "engine/privacy/Privacy.h"
#include "engine/protection/Protection.h"

#include <algorithm>
#include <set>

namespace engine {

namespace {

using package::Quoted;

// A package without a settings part gives a null node instead of looking up an empty part name.
pugi::xml_node settingsRoot(DocumentState& document)
{
    const std::string& part = document.stories().settings;
    return part.empty() ? pugi::xml_node() : document.root(part);
}

// Only element children count, so whitespace or XML comments between elements add nothing; this
// gives the number of comments in the comments part.
std::size_t childElementCount(pugi::xml_node node)
{
    std::size_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        count += child.type() == pugi::node_element ? 1 : 0;
    return count;
}

// The parts that can name people: every story and the style and list definitions.
std::vector<std::string> partsNamingPeople(const ooxml::StoryList& stories)
{
    // Empty names are skipped, so a package without a styles or numbering part adds nothing.
    std::vector<std::string> parts = stories.referenceStories();
    for (const auto& part : {stories.styles, stories.numbering})
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Runs edit on the root of every part that may hold a tracked change (and on the comments, whose authors
// are named outside tracked changes), one header or footer tree at a time; marks the parts it changed.
template <class Edit> bool editPeopleParts(DocumentState& document, Edit edit)
{
    const ooxml::StoryList stories = document.stories();
    bool changed = false;
    for (const auto& part : partsNamingPeople(stories)) {
        if (part != stories.comments && !document.mayHoldRevisions(part))
            continue;
        if (edit(document.root(part))) {
            document.markChanged(part);
            changed = true;
        }
        document.releaseHeadersAndFooters();
    }
    return changed;
}

// True when some tracked change is left: its author is one of the people the people part lists.
bool holdsRevisions(DocumentState& document)
{
    const ooxml::StoryList stories = document.stories();
    for (const auto& part : partsNamingPeople(stories)) {
        if (!document.mayHoldRevisions(part))
            continue;
        const pugi::xml_node root = document.root(part);
        // Each part's namespace names are read from its own root.
        const bool holds = ooxml::HoldsRevisionElements(root, ooxml::PartNames(root));
        // Released before the early return, so no header or footer tree is left loaded.
        document.releaseHeadersAndFooters();
        if (holds)
            return true;
    }
    return false;
}

} // namespace

// The package is opened as the backend is built.
OoxmlBackend::OoxmlBackend(const std::string& path) : m_state(std::make_unique<DocumentState>(path)) {}

OoxmlBackend::~OoxmlBackend() = default;

const std::string& OoxmlBackend::path() const
{
    return m_state->path();
}

namespace {

// With scans null, the state's own parts are read; inspectFile passes the scans gathered while
// opening, so the headers and footers are not parsed again.
Contents inspectDocument(DocumentState& document, const StoryScans* scans)
{
    Contents contents;
    ScanPackage(document, contents, scans);
    // Tracking and protection come from the settings root, which is null for a package without
    // settings.
    contents.sections = document.sectionCount();
    const pugi::xml_node settings = settingsRoot(document);
    contents.trackingOn = protection::TrackingOn(settings);
    contents.protection = protection::ProtectionTypeOf(settings);
    contents.protectionHasPassword = protection::HasPassword(settings);
    return contents;
}

} // namespace

Contents OoxmlBackend::inspect()
{
    return inspectDocument(*m_state, nullptr);
}

Contents OoxmlBackend::inspectFile(const std::string& path)
{
    StoryScans scans;
    // This state belongs to the call alone and goes away when the call returns.
    DocumentState document(path, &scans);
    return inspectDocument(document, &scans);
}

Protection OoxmlBackend::protection()
{
    return protection::ProtectionTypeOf(settingsRoot(*m_state));
}

void OoxmlBackend::unprotect()
{
    const pugi::xml_node settings = settingsRoot(*m_state);
    // The password check comes first, so a password-protected document is left as it is and
    // nothing is marked changed.
    if (protection::HasPassword(settings))
        throw Error(Quoted(m_state->path()) +
                    " is protected with a password; its protection cannot be removed without it.");
    // The part is marked changed only when LiftProtection reports a change, so an unprotected
    // document's settings are not rewritten.
    if (protection::LiftProtection(settings))
        m_state->markChanged(m_state->stories().settings);
}

bool OoxmlBackend::tracking()
{
    return protection::TrackingOn(settingsRoot(*m_state));
}

void OoxmlBackend::setTracking(bool on)
{
    const pugi::xml_node settings = settingsRoot(*m_state);
    // Turning tracking off needs nothing without a settings part; turning it on has nowhere to be
    // recorded.
    if (!settings) {
        if (on)
            throw Error(Quoted(m_state->path()) + " has no settings part to record revision tracking in.");
        return;
    }
    // The settings part is marked only when the turn function reports a change.
    if (on ? protection::TurnTrackingOn(settings) : protection::TurnTrackingOff(settings))
        m_state->markChanged(m_state->stories().settings);
}

std::size_t OoxmlBackend::frameCount()
{
    return m_state->frames().size();
}

Document::FrameRef OoxmlBackend::frame(std::size_t index)
{
    const auto& frames = m_state->frames();
    if (index >= frames.size())
        throw Error("The document has no frame " + std::to_string(index + 1) + ".");
    // The node is remembered in the state and a reference handed out; recall turns that reference
    // back into the node, with "frame" or "table" naming it in its errors.
    return m_state->remember(frames[index]);
}

bool OoxmlBackend::frameInTable(Document::FrameRef frame)
{
    return static_cast<bool>(frames::EnclosingTable(m_state->recall(frame, "frame"), m_state->names()));
}

void OoxmlBackend::removeFrame(Document::FrameRef frame)
{
    const pugi::xml_node paragraph = m_state->recall(frame, "frame");
    frames::RemoveFrame(paragraph, m_state->names());
    // RemoveFrame also strips framePr from the following paragraphs of the same frame, but only
    // the first paragraph is reported.
    m_state->framesRemoved({paragraph});
}

void OoxmlBackend::unwrapTableAround(Document::FrameRef frame)
{
    // A frame outside any table, or inside a text box within one, gives no table and so an error.
    const pugi::xml_node table = frames::EnclosingTable(m_state->recall(frame, "table"), m_state->names());
    if (!table)
        throw Error("The range has no table 1 in " + Quoted(m_state->path()) + ".");
    // Every framed paragraph that UnwrapTable stripped is reported as removed.
    m_state->framesRemoved(frames::UnwrapTable(table, m_state->names()));
}

std::vector<Document::Story> OoxmlBackend::documentStories()
{
    return m_state->documentRevisionParts();
}

std::size_t OoxmlBackend::sectionCount()
{
    return m_state->sections().size();
}

Document::Story OoxmlBackend::headerFooter(std::size_t section, bool footer, int kind)
{
    // The kind is checked before the section, so a bad kind is reported even for a section that
    // does not exist.
    if (kind < 1 || kind > 3)
        throw Error("There is no header or footer kind " + std::to_string(kind) + "; the kinds are 1 to 3.");
    if (section >= m_state->sections().size())
        throw Error("The section no longer exists.");
    return m_state->headerFooterPart(section, footer, kind);
}

void OoxmlBackend::applyRevisions(const std::vector<Document::Story>& stories, Mode mode)
{
    std::vector<std::string> parts;
    // Empty story names are dropped before the state applies the revisions.
    std::copy_if(stories.begin(), stories.end(), std::back_inserter(parts),
                 [](const std::string& part) { return !part.empty(); });
    m_state->applyRevisions(parts, mode == Mode::Accept);
}

std::size_t OoxmlBackend::removeComments()
{
    DocumentState& document = *m_state;
    const ooxml::StoryList stories = document.stories();
    // The count is the number of elements in the comments part, taken before that part is removed;
    // a package without one gives 0.
    const std::size_t comments = stories.comments.empty() ? 0 : childElementCount(document.root(stories.comments));
    for (const auto& part : stories.referenceStories()) {
        if (part == stories.comments)
            continue;
        // A part is marked changed only when some comment marks were actually removed from it.
        if (ooxml::RemoveCommentMarks(document.root(part)) != 0)
            document.markChanged(part);
        document.releaseHeadersAndFooters();
    }
    // The comment parts are removed only after the marks, so no story is left pointing at them;
    // the people part is then kept while any tracked change remains, since the stories are read
    // again after the removal.
    document.removeParts({stories.comments, stories.commentsExtended, stories.commentsIds, stories.commentsExtensible});
    // Tracked changes inside the comments went with them.
    if (const std::string people = document.stories().people; !people.empty() && !holdsRevisions(document))
        document.removeParts({people});
    return comments;
}

bool OoxmlBackend::removePersonalInfo()
{
    DocumentState& document = *m_state;
    // changed collects whether any of the edits below took effect.
    bool changed = editPeopleParts(document, privacy::NeutraliseAuthors);
    // Applies one edit to a package part, skipping an empty part name or a missing root; the part
    // is marked only when the edit reports a change.
    auto editPart = [&](const std::string& part, bool (*edit)(pugi::xml_node)) {
        if (const pugi::xml_node root = part.empty() ? pugi::xml_node() : document.packagePart(part);
            root && edit(root)) {
            document.markChanged(part);
            changed = true;
        }
    };
    editPart(document.corePropertiesPart(), privacy::ClearCoreProperties);
    editPart(document.appPropertiesPart(), privacy::RemoveCompanyAndManager);
    editPart(document.stories().settings, privacy::KeepPersonalInformationOut);
    // removeParts sits on the left of ||, so the people part is removed even when changed is
    // already true.
    return document.removeParts({document.stories().people}) || changed;
}

package::StagedFile OoxmlBackend::stage(const std::string& target)
{
    return m_state->stage(target);
}

void OoxmlBackend::close()
{
    m_state->close();
}

void OoxmlBackend::requireOpen() const
{
    m_state->require();
}

} // namespace engine
