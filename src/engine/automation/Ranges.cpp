// Revision sets, ranges, tables and table rows.
#include "engine/WordAutomation.h"
#include "engine/package/FormatDetection.h"

namespace engine {

namespace {

// Frame of a range covering a whole header or footer.
constexpr std::size_t kWholeStory = static_cast<std::size_t>(-1);

} // namespace

void RevisionSet::AcceptAll()
{
    // m_parts was fixed when the set was made: the document's stories, or a single header or
    // footer story.
    m_document->applyRevisions(m_parts, Mode::Accept);
}

void RevisionSet::RejectAll()
{
    m_document->applyRevisions(m_parts, Mode::Reject);
}

bool WordRange::Information(int query) const
{
    if (query != wdWithInTable)
        throw Error("The range information query " + std::to_string(query) + " is not supported.");
    // A whole header or footer is never inside a table. requireOpen still makes a closed document
    // throw, as the frame path does.
    if (m_frame == kWholeStory) {
        m_document->requireOpen();
        return false;
    }
    return m_document->frameInTable(m_frame);
}

WordTable WordRange::Tables(int index)
{
    // Only table 1, the one enclosing the frame, exists. The whole-story test short-circuits
    // before frameInTable, which needs a real frame.
    if (m_frame == kWholeStory || !m_document->frameInTable(m_frame) || index != 1)
        throw Error("The range has no table " + std::to_string(index) + " in " + package::Quoted(m_document->path()) +
                    ".");
    return WordTable(m_document, m_frame);
}

RevisionSet WordRange::Revisions()
{
    // Only a whole header or footer range can give revisions; a frame's part of the main story
    // cannot.
    if (m_frame != kWholeStory)
        throw Error("Revisions of part of a story are not supported; use the document's or a header's revisions.");
    m_document->requireOpen();
    return RevisionSet(m_document, {m_story});
}

TableRows WordTable::Rows()
{
    m_document->frameInTable(m_frame); // throws when the table lapsed
    return TableRows(m_document, m_frame);
}

void TableRows::setWrapAroundText(bool wrap)
{
    if (wrap) {
        // The frame is checked first, so a lapsed table reports that error ahead of the
        // unsupported one.
        m_document->frameInTable(m_frame);
        throw Error("Making a table float with text wrapping around it is not supported by the document engine.");
    }
    m_document->unwrapTableAround(m_frame);
}

WordRange WordHeaderFooter::Range()
{
    m_document->requireOpen();
    // kWholeStory marks the range as covering all of m_story, which the other WordRange methods
    // test for.
    return WordRange(m_document, m_story, kWholeStory);
}

} // namespace engine
