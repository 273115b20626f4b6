// Frames, sections and their headers and footers, reached by index.
#include "engine/WordAutomation.h"

namespace engine {

int FrameCollection::count() const
{
    return static_cast<int>(m_document->frameCount());
}

WordFrame FrameCollection::operator()(int index)
{
    // The index counts from 1. With 3 frames, 1 to 3 pass, while 0 and 4 throw. The index < 1 test
    // runs before the size_t cast, so a negative index never wraps into a huge value.
    if (index < 1 || static_cast<std::size_t>(index) > m_document->frameCount())
        throw Error("The document has no frame " + std::to_string(index) + ".");
    return WordFrame(m_document, m_document->frame(static_cast<std::size_t>(index) - 1));
}

WordRange WordFrame::Range()
{
    // The call is made only for its check; its answer is discarded.
    m_document->frameInTable(m_frame); // throws when the frame lapsed
    // The story is left empty because a frame range is identified by its frame alone.
    return WordRange(m_document, {}, m_frame);
}

void WordFrame::Delete()
{
    m_document->removeFrame(m_frame);
}

int SectionCollection::count() const
{
    return static_cast<int>(m_document->sectionCount());
}

WordSection SectionCollection::Item(int index)
{
    // count() asks the document each time, so the bound is the current section count.
    if (index < 1 || index > count())
        throw Error("The document has no section " + std::to_string(index) + ".");
    return WordSection(m_document, static_cast<std::size_t>(index) - 1);
}

HeaderFooterCollection WordSection::Headers()
{
    // Checking here makes Headers on a closed document throw now rather than at a later call.
    m_document->requireOpen();
    return HeaderFooterCollection(m_document, m_section, false);
}

HeaderFooterCollection WordSection::Footers()
{
    m_document->requireOpen();
    return HeaderFooterCollection(m_document, m_section, true);
}

WordHeaderFooter HeaderFooterCollection::Item(int index)
{
    // The index goes to headerFooter unchecked. A missing header or footer comes back as an empty
    // story.
    return WordHeaderFooter(m_document, m_document->headerFooter(m_section, m_footers, index));
}

} // namespace engine
