// Main window handlers of the document list: removing entries and dragging them into a new order.
#include "common/PathHelpers.h"
#include "ui/DocumentListView.h"
#include "ui/Form1.h"

#include <QFileInfo>
#include <QPixmap>

namespace ui {

std::size_t Form1::selectedRow() const
{
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    return selected.isEmpty() ? 0 : static_cast<std::size_t>(selected.front().row()) + 1;
}

void Form1::selectRow(std::size_t row)
{
    ListView1->setCurrentIndex(ListView1->model()->index(static_cast<int>(row) - 1, 0));
}

void Form1::removeSelectedEntry()
{
    if (m_mousePointer == kBusyPointer || m_list.count() == 0)
        return;
    const std::size_t row = selectedRow();
    if (row == 0)
        return;
    m_list.remove(row);
    // The view selects the next row when the selected one goes; a second Delete must not remove it.
    // The current index stays, so the keyboard goes on from there.
    ListView1->selectionModel()->clearSelection();
}

void Form1::ListView1_KeyDown(int keyCode)
{
    if (keyCode == kDeleteKey)
        removeSelectedEntry();
}

void Form1::ListView1_DblClick()
{
    removeSelectedEntry();
}

void Form1::ListView1_MouseDown()
{
    m_drag->mouseDown();
}

void Form1::ListView1_ItemClick(std::size_t row)
{
    // A missing or unreadable drag image keeps the list's current pointer.
    const QPixmap image(QString::fromStdString(common::JoinPath(appFolder(), "drag.ico")));
    if (!image.isNull())
        ListView1->viewport()->setCursor(QCursor(image));
    m_drag->itemClick(row);
}

void Form1::ListView1_MouseMove(std::size_t hitRow, int screenY)
{
    Form_MouseMove();
    const ListDrag::Step step = m_drag->mouseMove(hitRow, screenY);
    if (step.select != 0)
        selectRow(step.select);
    if (step.scrollTo != 0)
        ListView1->scrollTo(ListView1->model()->index(static_cast<int>(step.scrollTo) - 1, 0));
}

void Form1::ListView1_MouseUp()
{
    m_drag->mouseUp();
    ListView1->viewport()->setCursor(Qt::ArrowCursor);
}

} // namespace ui
