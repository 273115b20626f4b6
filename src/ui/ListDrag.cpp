#include "ui/ListDrag.h"

namespace ui {

ListDrag::Step ListDrag::mouseMove(std::size_t hitRow, int screenY)
{
    Step step;
    if (!m_dragging || hitRow == 0 || m_dragSource == 0)
        return step;
    if (hitRow > m_list.count() || m_dragSource > m_list.count())
        return step;
    if (m_list.text(hitRow) == m_list.text(m_dragSource))
        return step;
    // An entry is nothing but its text, so exchanging the two texts moves the dragged path to the
    // row under the pointer and the displaced path to the row it came from.
    m_list.exchange(m_dragSource, hitRow);
    m_dragSource = hitRow;
    step.select = hitRow;
    // The thresholds are screen positions, whatever the window's position.
    if (screenY < kScrollUpBelowScreenY && hitRow > 1)
        step.scrollTo = hitRow - 1;
    else if (screenY > kScrollDownAboveScreenY && hitRow < m_list.count())
        step.scrollTo = hitRow + 1;
    return step;
}

void ListDrag::entryRemoved(std::size_t i)
{
    if (m_dragSource == i)
        m_dragSource = 0;
    else if (m_dragSource > i)
        --m_dragSource;
}

} // namespace ui
