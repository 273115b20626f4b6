// The document handle: protection, frames, revisions, sections, tracking and saving.
#include "engine/WordAutomation.h"

#include <filesystem>

namespace engine {

std::string WordDocument::name() const
{
    m_document->requireOpen();
    // Only the last path component is kept: "/tmp/a.docx" gives "a.docx".
    return std::filesystem::path(m_document->path()).filename().string();
}

int WordDocument::ProtectionType() const
{
    // Protection values cast to int match the wdNoProtection to wdAllowOnlyReading constants.
    return static_cast<int>(m_document->protection());
}

void WordDocument::Unprotect()
{
    m_document->unprotect();
}

FrameCollection WordDocument::Frames()
{
    m_document->requireOpen();
    return FrameCollection(m_document);
}

RevisionSet WordDocument::Revisions()
{
    // The scope is the document's stories, which leave out headers and footers. Those get their
    // own set through a section's header or footer Range.
    return RevisionSet(m_document, m_document->documentStories());
}

SectionCollection WordDocument::Sections()
{
    m_document->requireOpen();
    return SectionCollection(m_document);
}

void WordDocument::setTrackRevisions(bool track)
{
    m_document->setTracking(track);
}

bool WordDocument::TrackRevisions() const
{
    return m_document->tracking();
}

void WordDocument::DeleteAllComments()
{
    m_document->removeComments();
}

void WordDocument::RemovePersonalInformation()
{
    m_document->removePersonalInfo();
}

void WordDocument::SaveAs(const std::string& path)
{
    // SaveAs stages and commits at once. Callers that must delay replacing path use StageSaveAs
    // and commit later themselves.
    StageSaveAs(path).commit();
}

package::StagedFile WordDocument::StageSaveAs(const std::string& path)
{
    return m_document->stage(path);
}

} // namespace engine
