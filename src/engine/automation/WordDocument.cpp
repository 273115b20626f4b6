// The document handle: protection, frames, revisions, sections, tracking and saving.
#include "engine/automation/DocumentState.h"
#include "engine/package/FormatDetection.h"
#include "engine/protection/Protection.h"

#include <filesystem>

namespace engine {

std::string WordDocument::name() const
{
    m_document->require();
    return std::filesystem::path(m_document->path()).filename().string();
}

namespace {

pugi::xml_node settingsRoot(DocumentState& document)
{
    const std::string& part = document.stories().settings;
    return part.empty() ? pugi::xml_node() : document.root(part);
}

} // namespace

int WordDocument::ProtectionType() const
{
    return protection::ProtectionTypeOf(settingsRoot(*m_document));
}

void WordDocument::Unprotect()
{
    const pugi::xml_node settings = settingsRoot(*m_document);
    if (protection::HasPassword(settings))
        throw Error(package::Quoted(m_document->path()) +
                    " is protected with a password; its protection cannot be removed without it.");
    if (protection::LiftProtection(settings))
        m_document->markChanged(m_document->stories().settings);
}

FrameCollection WordDocument::Frames()
{
    m_document->require();
    return FrameCollection(m_document);
}

RevisionSet WordDocument::Revisions()
{
    return RevisionSet(m_document, m_document->documentRevisionParts());
}

SectionCollection WordDocument::Sections()
{
    m_document->require();
    return SectionCollection(m_document);
}

void WordDocument::setTrackRevisions(bool track)
{
    const pugi::xml_node settings = settingsRoot(*m_document);
    if (!settings) {
        if (track)
            throw Error(package::Quoted(m_document->path()) + " has no settings part to record revision tracking in.");
        return;
    }
    const bool changed = track ? protection::TurnTrackingOn(settings) : protection::TurnTrackingOff(settings);
    if (changed)
        m_document->markChanged(m_document->stories().settings);
}

bool WordDocument::TrackRevisions() const
{
    return protection::TrackingOn(settingsRoot(*m_document));
}

void WordDocument::SaveAs(const std::string& path)
{
    StageSaveAs(path).commit();
}

package::StagedFile WordDocument::StageSaveAs(const std::string& path)
{
    return m_document->stage(path);
}

} // namespace engine
