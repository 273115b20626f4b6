// Revision sets, ranges, tables and table rows.
#include "engine/automation/DocumentState.h"
#include "engine/frames/Frames.h"
#include "engine/package/FormatDetection.h"

namespace engine {

namespace {

// Item id of a range covering a whole header or footer part.
constexpr std::size_t kWholePart = static_cast<std::size_t>(-1);

} // namespace

void RevisionSet::AcceptAll()
{
    m_document->applyRevisions(m_parts, true);
}

void RevisionSet::RejectAll()
{
    m_document->applyRevisions(m_parts, false);
}

bool WordRange::Information(int query) const
{
    if (query != wdWithInTable)
        throw Error("The range information query " + std::to_string(query) + " is not supported.");
    if (m_itemId == kWholePart) {
        m_document->require();
        return false;
    }
    return static_cast<bool>(frames::EnclosingTable(m_document->recall(m_itemId, "frame"), m_document->names()));
}

WordTable WordRange::Tables(int index)
{
    const pugi::xml_node table =
        m_itemId == kWholePart ? pugi::xml_node()
                               : frames::EnclosingTable(m_document->recall(m_itemId, "frame"), m_document->names());
    if (!table || index != 1)
        throw Error("The range has no table " + std::to_string(index) + " in " + package::Quoted(m_document->path()) +
                    ".");
    return WordTable(m_document, m_document->remember(table));
}

RevisionSet WordRange::Revisions()
{
    if (m_itemId != kWholePart)
        throw Error("Revisions of part of a story are not supported; use the document's or a header's revisions.");
    m_document->require();
    return RevisionSet(m_document, m_part.empty() ? std::vector<std::string>{} : std::vector<std::string>{m_part});
}

TableRows WordTable::Rows()
{
    m_document->recall(m_tableId, "table");
    return TableRows(m_document, m_tableId);
}

void TableRows::setWrapAroundText(bool wrap)
{
    const pugi::xml_node table = m_document->recall(m_tableId, "table");
    if (wrap)
        throw Error("Making a table float with text wrapping around it is not supported by the document engine.");
    m_document->framesRemoved(frames::UnwrapTable(table, m_document->names()));
}

WordRange WordHeaderFooter::Range()
{
    m_document->require();
    return WordRange(m_document, m_part, kWholePart);
}

} // namespace engine
