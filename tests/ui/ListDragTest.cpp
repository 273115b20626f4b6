// Reordering the list by dragging, and reading a cursor file's hotspot: the window's rules without widgets.
#include "ui/ListDrag.h"

#include "doclist/DocumentList.h"
#include "ui/CursorFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// list is declared before drag, so it is built first and drag is handed a live list. The paths are
// appended after both exist, so drag works on the same list the test checks.
struct Drag
{
    explicit Drag(const Paths& paths)
    {
        for (const auto& p : paths)
            list.append(p);
    }
    doclist::DocumentList list;
    ui::ListDrag drag{list};
};

TEST(ListDrag, ExchangesPathsAsThePointerCrossesEntries)
{
    struct Case
    {
        const char* name;
        Paths start;
        std::size_t pressed;
        std::vector<std::size_t> moves; // entries under the pointer, one per move
        Paths expected;
        std::size_t selected; // last entry selected, 0 for none
    };
    // Each move exchanges the source's path with the entry under the pointer, and that entry
    // becomes the new source. So a slow drag from 1 first passes over itself and changes nothing,
    // then swaps step by step. Equal texts swap nothing and select nothing, and a hit of 0 means
    // no entry is under the pointer.
    const Case cases[] = {
        {"slow drag down carries the path row by row", {"A", "B", "C", "D"}, 1, {1, 2, 3, 4}, {"B", "C", "D", "A"}, 4},
        {"jump exchanges two paths directly", {"A", "B", "C", "D"}, 1, {4}, {"D", "B", "C", "A"}, 4},
        {"slow drag up", {"A", "B", "C", "D"}, 4, {3, 2, 1}, {"D", "A", "B", "C"}, 1},
        {"equal texts exchange nothing", {"A", "A", "B"}, 1, {2}, {"A", "A", "B"}, 0},
        {"no entry under the pointer", {"A", "B"}, 1, {0}, {"A", "B"}, 0},
        {"back and forth", {"A", "B", "C"}, 1, {2, 1}, {"A", "B", "C"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drag d(c.start);
        d.drag.mouseDown();
        d.drag.itemClick(c.pressed);
        std::size_t selected = 0;
        // 330 lies between 305 and 364, the band ScrollsByScreenPosition shows scrolls nothing, so
        // these moves only exchange. Only the last non-zero select is kept.
        for (const std::size_t hit : c.moves)
            if (const auto step = d.drag.mouseMove(hit, 330); step.select != 0)
                selected = step.select;
        EXPECT_EQ(d.list.paths(), c.expected);
        EXPECT_EQ(selected, c.selected);
    }
}

// A move exchanges only after both mouseDown and an itemClick, and mouseUp ends the drag.
TEST(ListDrag, MovesOnlyWhileAButtonIsDownAndAnEntryWasClicked)
{
    Drag d({"A", "B"});
    d.drag.itemClick(1);
    d.drag.mouseMove(2, 330);
    EXPECT_EQ(d.list.paths(), (Paths{"A", "B"}));

    Drag pressedOnBlank({"A", "B"});
    pressedOnBlank.drag.mouseDown();
    pressedOnBlank.drag.mouseMove(2, 330);
    EXPECT_EQ(pressedOnBlank.list.paths(), (Paths{"A", "B"}));

    // d's earlier itemClick still counts, so mouseDown now is enough for the move to swap A and B.
    d.drag.mouseDown();
    d.drag.mouseMove(2, 330);
    d.drag.mouseUp();
    // Were the drag still going, this move would swap the entries back. The list staying B, A
    // shows the move does nothing.
    d.drag.mouseMove(1, 330);
    EXPECT_EQ(d.list.paths(), (Paths{"B", "A"}));
    EXPECT_FALSE(d.drag.Dragging());
}

TEST(ListDrag, ScrollsByScreenPosition)
{
    struct Case
    {
        const char* name;
        std::size_t from;
        std::size_t hit;
        int screenY;
        std::size_t scrollTo;
    };
    // Up to 304 asks to show the entry above the hit, and from 365 the entry below, with 0 meaning
    // no scroll. For example, hit 3 at 304 gives 2. Hit 1 has nothing above it, and hit 5 of five
    // has nothing below it.
    const Case cases[] = {
        {"high on the screen shows the entry above", 4, 3, 304, 2},
        {"high on the screen at the first entry", 2, 1, 100, 0},
        {"305 scrolls nothing", 4, 3, 305, 0},
        {"364 scrolls nothing", 2, 3, 364, 0},
        {"low on the screen shows the entry below", 2, 3, 365, 4},
        {"low on the screen at the last entry", 4, 5, 900, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drag d({"A", "B", "C", "D", "E"});
        d.drag.mouseDown();
        d.drag.itemClick(c.from);
        EXPECT_EQ(d.drag.mouseMove(c.hit, c.screenY).scrollTo, c.scrollTo);
    }
}

TEST(ListDrag, SourceFollowsItsEntryAndIsForgottenWithIt)
{
    struct Case
    {
        const char* name;
        std::size_t removed; // 0: the list is cleared
        std::size_t source;
    };
    // itemClick alone sets the source to entry 3, C. Removing an entry above shifts the source to
    // 2, removing C itself or clearing the list forgets it as 0, and removing one below leaves it
    // at 3.
    const Case cases[] = {
        {"entry above goes", 1, 2},
        {"the source itself goes", 3, 0},
        {"entry below goes", 4, 3},
        {"list cleared", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drag d({"A", "B", "C", "D"});
        d.drag.itemClick(3);
        if (c.removed == 0)
            d.drag.listCleared();
        else
            d.drag.entryRemoved(c.removed);
        EXPECT_EQ(d.drag.DragSource(), c.source);
    }
}

TEST(CursorFile, ReadsTheHotspotOfACursorHeader)
{
    // The string holds six header bytes and one 16-byte entry. Bytes 10 to 13 hold x and y as
    // little-endian 16-bit values, so y is 1 × 256 + 9 = 265.
    std::string cursor(6 + 16, '\0');
    cursor[2] = 2;  // cursor
    cursor[4] = 1;  // one image
    cursor[10] = 5; // hotspot x
    cursor[12] = 9; // hotspot y
    cursor[13] = 1; // y = 256 + 9
    const auto hotspot = ui::CursorHotspot(cursor);
    ASSERT_TRUE(hotspot);
    EXPECT_EQ(hotspot->x, 5);
    EXPECT_EQ(hotspot->y, 265);

    std::string icon = cursor;
    icon[2] = 1;
    // A type of 1 is refused, and so is a string cut off at 10 bytes, before the hotspot.
    EXPECT_FALSE(ui::CursorHotspot(icon));
    EXPECT_FALSE(ui::CursorHotspot(cursor.substr(0, 10)));
}

} // namespace
