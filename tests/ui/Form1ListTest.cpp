// The document list in the window: the model follows the list, removal, dragging entries, dropped files.
#include "ui/DocumentListModel.h"
#include "ui/DocumentListView.h"
#include "ui/Form1Harness.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using Paths = std::vector<std::string>;

// A form, loaded and shown, listing paths.
struct ShownList : uitest::Form1Harness
{
    explicit ShownList(const Paths& paths)
    {
        form().Form_Load();
        form().show();
        add(paths);
    }
    ui::DocumentListView* view() { return form().ListView1; }
    // Rows are counted from 1 here, as the list counts its entries, so row 1 is model index 0. The
    // point is in viewport coordinates, which is where mouse() delivers its events.
    QPoint rowCentre(int row) { return view()->visualRect(view()->model()->index(row - 1, 0)).center(); }
    void select(int row) { view()->setCurrentIndex(view()->model()->index(row - 1, 0)); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        // A release reports no button held, while a press or a move reports the given button as
        // held. A move also names no button as its cause, so a move with the right button arrives
        // with buttons() equal to RightButton.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, view()->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        // Sent straight to the viewport, the widget that receives the view's mouse events, without
        // going through the window system.
        QApplication::sendEvent(view()->viewport(), &event);
    }
};

// The list is changed directly, and the model must follow each change on its own. Positions given
// to the list count from 1, while model rows count from 0.
TEST(DocumentListModel, PassesTheModelCheckerThroughEveryChange)
{
    doclist::DocumentList list;
    ui::DocumentListModel model(list);
    // Fatal mode makes the tester stop at the first inconsistent signal. Creating it before any
    // change means every later change is checked.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.append("/a.docx");
    // The column is added while the list already holds an entry, so the model must cope with a row
    // that exists before its column does.
    model.addColumn(" Word File(s)");
    list.append("/b.docx");
    list.append("/c.docx");
    // Exchanging entries 1 and 3 of a, b, c gives c, b, a, so model row 0 reads c.
    list.exchange(1, 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "/c.docx");
    // Removing entry 2 takes out b and leaves c, a.
    list.remove(2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "/a.docx");
    list.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // The header text, with its leading space, outlives the cleared rows.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), " Word File(s)");
}

TEST(Form1List, RemovalByKeyAndDoubleClick)
{
    struct Case
    {
        const char* name;
        Qt::Key key; // Qt::Key_unknown: double click below the last row
        Qt::KeyboardModifiers modifiers;
        // This is the form's pointer value during the action. In these cases 11 blocks removal,
        // while 0 and 99 leave it allowed.
        int pointer;
        Paths expected;
    };
    const Case cases[] = {
        {"Delete removes the selected entry", Qt::Key_Delete, Qt::NoModifier, 0, {"A", "C"}},
        {"Shift+Delete removes too", Qt::Key_Delete, Qt::ShiftModifier, 0, {"A", "C"}},
        {"Ctrl+Alt+Delete removes too", Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, 99, {"A", "C"}},
        {"Backspace removes nothing", Qt::Key_Backspace, Qt::NoModifier, 0, {"A", "B", "C"}},
        {"other keys remove nothing", Qt::Key_Period, Qt::NoModifier, 0, {"A", "B", "C"}},
        {"busy pointer refuses Delete", Qt::Key_Delete, Qt::NoModifier, 11, {"A", "B", "C"}},
        {"double click below the rows", Qt::Key_unknown, Qt::NoModifier, 0, {"A", "C"}},
        {"busy pointer refuses double click", Qt::Key_unknown, Qt::NoModifier, 11, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window each round means a removal in one case never shows up in the next.
        ShownList s({"A", "B", "C"});
        // Entry 2, B, is chosen, so every case that removes anything ends with A and C.
        s.select(2);
        s.form().setMousePointer(c.pointer);
        // Five pixels above the viewport's bottom lies below the third row, so the double click
        // lands on blank space. It still removes the selected entry.
        if (c.key == Qt::Key_unknown)
            QTest::mouseDClick(s.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(20, s.view()->viewport()->height() - 5));
        else
            QTest::keyClick(s.view(), c.key, c.modifiers);
        EXPECT_EQ(s.form().list().paths(), c.expected);
        // Cases that removed nothing have nothing more to check.
        if (c.expected.size() == 3)
            continue;
        // Only the entry the user chose goes: nothing is selected afterwards, so a second Delete
        // removes nothing, while the keyboard keeps its place in the list.
        QTest::keyClick(s.view(), Qt::Key_Delete);
        EXPECT_EQ(s.form().list().paths(), c.expected);
        EXPECT_TRUE(s.view()->currentIndex().isValid());
    }
}

// Delete on an empty list must leave it empty. A double click with nothing selected must remove
// nothing.
TEST(Form1List, RemovalNeedsEntriesAndASelection)
{
    ShownList empty({});
    QTest::keyClick(empty.view(), Qt::Key_Delete);
    EXPECT_EQ(empty.form().list().count(), 0u);

    ShownList unselected({"A", "B"});
    unselected.view()->clearSelection();
    // The handler is called directly, so only its own selection rule decides the outcome, not
    // where a click would land.
    unselected.form().ListView1_DblClick();
    EXPECT_EQ(unselected.form().list().paths(), (Paths{"A", "B"}));
}

TEST(Form1List, DraggingWithTheMouseReordersEntries)
{
    struct Case
    {
        const char* name;
        Qt::MouseButton button;
        std::vector<int> overRows;
        Paths expected;
    };
    // Dragging exchanges paths rather than moving them. A slow drag of A over rows 2, 3 and 4
    // swaps it with each neighbour in turn: B A C D, then B C A D, then B C D A. Jumping straight
    // to row 4 swaps A and D and leaves B and C in place.
    const Case cases[] = {
        {"slow drag", Qt::LeftButton, {2, 3, 4}, {"B", "C", "D", "A"}},
        {"jump", Qt::LeftButton, {4}, {"D", "B", "C", "A"}},
        {"right button drags too", Qt::RightButton, {4}, {"D", "B", "C", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownList s({"A", "B", "C", "D"});
        // The press on row 1 alone starts the drag and makes entry 1 its source, before any move.
        s.mouse(QEvent::MouseButtonPress, s.rowCentre(1), c.button);
        EXPECT_TRUE(s.form().drag().Dragging());
        EXPECT_EQ(s.form().drag().DragSource(), 1u);
        for (const int row : c.overRows)
            s.mouse(QEvent::MouseMove, s.rowCentre(row), c.button);
        // The release comes over the last row visited. Afterwards the dragged path's new place,
        // entry 4 or model row 3, must be both current and selected.
        s.mouse(QEvent::MouseButtonRelease, s.rowCentre(c.overRows.back()), c.button);
        EXPECT_FALSE(s.form().drag().Dragging());
        EXPECT_EQ(s.form().list().paths(), c.expected);
        EXPECT_EQ(s.view()->currentIndex().row(), 3);
        EXPECT_TRUE(s.view()->selectionModel()->isRowSelected(3, QModelIndex()));
    }
}

// The press on row 2 both starts a drag from B and selects it, so Delete removes B. The drag must
// then forget its source rather than point at C, which now holds position 2.
TEST(Form1List, RemovedDragSourceIsNeverTouched)
{
    ShownList s({"A", "B", "C"});
    s.mouse(QEvent::MouseButtonPress, s.rowCentre(2), Qt::LeftButton);
    QTest::keyClick(s.view(), Qt::Key_Delete);
    EXPECT_EQ(s.form().drag().DragSource(), 0u);
    // With no source left, these moves across rows 1 and 2 must exchange nothing.
    s.mouse(QEvent::MouseMove, s.rowCentre(1), Qt::LeftButton);
    s.mouse(QEvent::MouseMove, s.rowCentre(2), Qt::LeftButton);
    EXPECT_EQ(s.form().list().paths(), (Paths{"A", "C"}));

    // A second source, C, must be forgotten when the whole list is cleared.
    s.mouse(QEvent::MouseButtonPress, s.rowCentre(2), Qt::LeftButton);
    s.form().list().clear();
    EXPECT_EQ(s.form().drag().DragSource(), 0u);
}

// The drag image is written only after Form_Load has run, so a bitmap cursor at the press shows
// the file is read after start-up. The release puts the arrow back.
TEST(Form1List, DragImageShowsFromItemClickToRelease)
{
    ShownList s({"A", "B"});
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The save is asserted because without the file there is no image for the press to show.
    ASSERT_TRUE(image.save(QString::fromStdString(s.programFolder.file("drag.ico")), "ICO"));
    s.mouse(QEvent::MouseButtonPress, s.rowCentre(1), Qt::LeftButton);
    EXPECT_EQ(s.view()->viewport()->cursor().shape(), Qt::BitmapCursor);
    s.mouse(QEvent::MouseButtonRelease, s.rowCentre(1), Qt::LeftButton);
    EXPECT_EQ(s.view()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// A path of 305 characters leaves the column at its design width. Only a user's resize makes it
// wider than the viewport, and that gives the horizontal scroll bar a range.
TEST(Form1List, ColumnIsWiderThanItCanShowOnlyByTheUser)
{
    ShownList s({std::string(300, 'x') + ".docx"});
    EXPECT_EQ(s.view()->header()->sectionSize(0), 467);
    EXPECT_EQ(s.form().ListView1->model()->headerData(0, Qt::Horizontal).toString(), " Word File(s)");
    s.view()->header()->resizeSection(0, 2000);
    // This lets the view lay itself out after the resize, so the scroll bar's range is up to date.
    QApplication::processEvents();
    EXPECT_GT(s.view()->horizontalScrollBar()->maximum(), 0);
}

// The instruction is the view's own tooltip. It must show both over an entry and over the blank
// space below the rows.
TEST(Form1List, InstructionTooltipShowsOverRowsAndBlankSpace)
{
    ShownList s({"/home/ann/a.docx", "/home/ann/b.docx"});
    const QString instruction = s.view()->toolTip();
    ASSERT_TRUE(instruction.startsWith("Drag and drop files here."));
    for (const QPoint at : {s.rowCentre(1), QPoint(20, s.view()->viewport()->height() - 5)}) {
        SCOPED_TRACE(at.y());
        // Hiding first stops a tooltip left over from the previous point from passing the check.
        QToolTip::hideText();
        // The help event goes to the viewport, where the view handles tooltips for its area.
        QHelpEvent help(QEvent::ToolTip, at, s.view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(s.view()->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), instruction);
    }
}

// Copy wins over move when it is offered, and link is used when only a link is left. A move with
// no alternative is refused. For example, Move|Link offered with Move proposed gives Link.
TEST(Form1List, DropsAreTakenAsCopiesNeverAsMoves)
{
    struct Case
    {
        const char* name;
        Qt::DropActions offered;
        Qt::DropAction proposed;
        bool accepted;
        Qt::DropAction told; // what the source hears
    };
    const Case cases[] = {
        {"a proposed move becomes a copy", Qt::MoveAction | Qt::CopyAction, Qt::MoveAction, true, Qt::CopyAction},
        {"a move with only a link besides", Qt::MoveAction | Qt::LinkAction, Qt::MoveAction, true, Qt::LinkAction},
        {"a copy stays a copy", Qt::CopyAction | Qt::MoveAction, Qt::CopyAction, true, Qt::CopyAction},
        {"a link stays a link", Qt::LinkAction, Qt::LinkAction, true, Qt::LinkAction},
        {"a move and nothing else is refused", Qt::MoveAction, Qt::MoveAction, false, Qt::MoveAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, so an accepted drop shows as exactly one entry.
        ShownList s({});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/home/ann/a.docx")});
        // Any point in the empty viewport will do, since no row lies under it.
        const QPointF at(20, 10);
        QDragEnterEvent enter(at.toPoint(), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(c.proposed);
        QApplication::sendEvent(s.view()->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        QDragMoveEvent move(at.toPoint(), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(c.proposed);
        QApplication::sendEvent(s.view()->viewport(), &move);
        EXPECT_EQ(move.isAccepted(), c.accepted);
        QDropEvent drop(at, c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(c.proposed);
        QApplication::sendEvent(s.view()->viewport(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        // The reported action is checked only on accepted events, since a refused event's action
        // is not part of the rule.
        if (c.accepted) {
            EXPECT_EQ(enter.dropAction(), c.told);
            EXPECT_EQ(move.dropAction(), c.told);
            EXPECT_EQ(drop.dropAction(), c.told);
        }
        EXPECT_EQ(s.form().list().count(), c.accepted ? 1u : 0u);
    }
}

// Only local file URLs survive, turned into plain paths with the space kept as written. The web
// URL is dropped, a folder's path is kept just like a file's, and plain text gives nothing even
// when it looks like a path.
TEST(DocumentListView, DraggedUrlsBecomeLocalPaths)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/home/ann/a b.docx"), QUrl("https://example.com/c.docx"),
                  QUrl::fromLocalFile("/home/ann/folder")});
    EXPECT_EQ(ui::DocumentListView::LocalPaths(&data), (Paths{"/home/ann/a b.docx", "/home/ann/folder"}));
    QMimeData text;
    text.setText("/home/ann/a.docx");
    EXPECT_TRUE(ui::DocumentListView::LocalPaths(&text).empty());
}

} // namespace
