// The back end for Word's zipped XML packages: the single steps of engine::Document on a DocumentState.
#include "engine/document/OoxmlBackend.h"

#include "engine/document/DocumentState.h"
#include "engine/document/Inspection.h"
#include "engine/frames/Frames.h"
#include "engine/package/FormatDetection.h"
#include "engine/protection/Protection.h"

#include <algorithm>

namespace engine {

namespace {

using package::Quoted;

pugi::xml_node settingsRoot(DocumentState& document)
{
    const std::string& part = document.stories().settings;
    return part.empty() ? pugi::xml_node() : document.root(part);
}

} // namespace

OoxmlBackend::OoxmlBackend(const std::string& path) : m_state(std::make_unique<DocumentState>(path)) {}

OoxmlBackend::~OoxmlBackend() = default;

const std::string& OoxmlBackend::path() const
{
    return m_state->path();
}

Contents OoxmlBackend::inspect()
{
    DocumentState& document = *m_state;
    Contents contents;
    InspectPackage(document, contents);
    contents.sections = document.sections().size();
    const pugi::xml_node settings = settingsRoot(document);
    contents.trackingOn = protection::TrackingOn(settings);
    contents.protection = protection::ProtectionTypeOf(settings);
    contents.protectionHasPassword = protection::HasPassword(settings);
    return contents;
}

Protection OoxmlBackend::protection()
{
    return protection::ProtectionTypeOf(settingsRoot(*m_state));
}

void OoxmlBackend::unprotect()
{
    const pugi::xml_node settings = settingsRoot(*m_state);
    if (protection::HasPassword(settings))
        throw Error(Quoted(m_state->path()) +
                    " is protected with a password; its protection cannot be removed without it.");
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
    if (!settings) {
        if (on)
            throw Error(Quoted(m_state->path()) + " has no settings part to record revision tracking in.");
        return;
    }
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
    m_state->framesRemoved({paragraph});
}

void OoxmlBackend::unwrapTableAround(Document::FrameRef frame)
{
    const pugi::xml_node table = frames::EnclosingTable(m_state->recall(frame, "table"), m_state->names());
    if (!table)
        throw Error("The range has no table 1 in " + Quoted(m_state->path()) + ".");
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
    if (kind < 1 || kind > 3)
        throw Error("There is no header or footer kind " + std::to_string(kind) + "; the kinds are 1 to 3.");
    if (section >= m_state->sections().size())
        throw Error("The section no longer exists.");
    return m_state->headerFooterPart(section, footer, kind);
}

void OoxmlBackend::applyRevisions(const std::vector<Document::Story>& stories, Mode mode)
{
    std::vector<std::string> parts;
    std::copy_if(stories.begin(), stories.end(), std::back_inserter(parts),
                 [](const std::string& part) { return !part.empty(); });
    m_state->applyRevisions(parts, mode == Mode::Accept);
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
