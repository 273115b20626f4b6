// Frames, sections and their headers and footers, reached by index.
#include "engine/automation/DocumentState.h"
#include "engine/frames/Frames.h"

namespace engine {

int FrameCollection::count() const
{
    return static_cast<int>(m_document->frames().size());
}

WordFrame FrameCollection::operator()(int index)
{
    const auto& frames = m_document->frames();
    if (index < 1 || static_cast<std::size_t>(index) > frames.size())
        throw Error("The document has no frame " + std::to_string(index) + ".");
    return WordFrame(m_document, m_document->remember(frames[static_cast<std::size_t>(index) - 1]));
}

WordRange WordFrame::Range()
{
    m_document->recall(m_frameId, "frame");
    return WordRange(m_document, m_document->stories().main, m_frameId);
}

void WordFrame::Delete()
{
    const pugi::xml_node paragraph = m_document->recall(m_frameId, "frame");
    frames::RemoveFrame(paragraph, m_document->names());
    m_document->framesRemoved({paragraph});
}

int SectionCollection::count() const
{
    return static_cast<int>(m_document->sections().size());
}

WordSection SectionCollection::Item(int index)
{
    if (index < 1 || index > count())
        throw Error("The document has no section " + std::to_string(index) + ".");
    return WordSection(m_document, static_cast<std::size_t>(index) - 1);
}

HeaderFooterCollection WordSection::Headers()
{
    m_document->require();
    return HeaderFooterCollection(m_document, m_section, false);
}

HeaderFooterCollection WordSection::Footers()
{
    m_document->require();
    return HeaderFooterCollection(m_document, m_section, true);
}

WordHeaderFooter HeaderFooterCollection::Item(int index)
{
    if (index < 1 || index > 3)
        throw Error("There is no header or footer kind " + std::to_string(index) + "; the kinds are 1 to 3.");
    if (m_section >= m_document->sections().size())
        throw Error("The section no longer exists.");
    return WordHeaderFooter(m_document, m_document->headerFooterPart(m_section, m_footers, index));
}

} // namespace engine
