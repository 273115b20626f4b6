// Reordering the document list by dragging an entry over the others, without any widget.
#pragma once

#include "doclist/DocumentList.h"

#include <cstddef>

namespace ui {

// Screen rows above and below which a drag scrolls the list.
inline constexpr int kScrollUpBelowScreenY = 305;
inline constexpr int kScrollDownAboveScreenY = 364;

class ListDrag
{
public:
    explicit ListDrag(doclist::DocumentList& list) : m_list(list) {}

    // What one mouse move asks the view to do; rows counted from 1, 0 for nothing.
    struct Step
    {
        std::size_t select = 0;   // entry to select
        std::size_t scrollTo = 0; // entry to make visible
    };

    // True from a button press on the list until the next release over it.
    bool Dragging() const { return m_dragging; }
    // Row (from 1) of the entry being moved; 0 when there is none.
    std::size_t DragSource() const { return m_dragSource; }

    void mouseDown() { m_dragging = true; }
    void mouseUp() { m_dragging = false; }
    // An item click makes the selected entry (0 for none) the one being moved.
    void itemClick(std::size_t selectedRow) { m_dragSource = selectedRow; }
    // One move while the pointer is over hitRow (0 for none) at screen height screenY: the dragged
    // path and the one under the pointer change places.
    Step mouseMove(std::size_t hitRow, int screenY);

    // The list lost entry i: the drag source follows its entry, or is forgotten with it.
    void entryRemoved(std::size_t i);
    // The list was emptied.
    void listCleared() { m_dragSource = 0; }

private:
    doclist::DocumentList& m_list;
    bool m_dragging = false;
    std::size_t m_dragSource = 0;
};

} // namespace ui
