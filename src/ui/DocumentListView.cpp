#include "ui/DocumentListView.h"

#include "ui/Form1.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace ui {

namespace {

// The key codes the list's key handler knows; every other key arrives as 0.
int KeyCode(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Delete:
        return kDeleteKey;
    case Qt::Key_Backspace:
        return 8;
    default:
        return 0;
    }
}

} // namespace

DocumentListView::DocumentListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Entries are reordered by the window's own drag rules, never dragged out of the list.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

std::size_t DocumentListView::rowAt(const QPoint& viewportPoint) const
{
    const QModelIndex hit = indexAt(viewportPoint);
    return hit.isValid() ? static_cast<std::size_t>(hit.row()) + 1 : 0;
}

std::vector<std::string> DocumentListView::LocalPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

void DocumentListView::keyPressEvent(QKeyEvent* event)
{
    const int code = KeyCode(*event);
    if (code != 0 && keyDown) {
        keyDown(code);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void DocumentListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Anywhere on the list, also below the last row, removes the selected entry.
    event->accept();
    if (doubleClicked)
        doubleClicked();
}

void DocumentListView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (mouseDown)
        mouseDown();
    const std::size_t hit = rowAt(event->position().toPoint());
    if (hit != 0) {
        // Every button selects the entry it presses on, so any button can drag.
        setCurrentIndex(model()->index(static_cast<int>(hit) - 1, 0));
        if (itemClicked)
            itemClicked(selectedRow ? selectedRow() : hit);
    }
    event->accept();
}

void DocumentListView::mouseMoveEvent(QMouseEvent* event)
{
    if (mouseMoved)
        mouseMoved(rowAt(event->position().toPoint()), event->globalPosition().toPoint().y());
    event->accept();
}

void DocumentListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouseUp)
        mouseUp();
    event->accept();
}

bool DocumentListView::takeAsCopy(QDropEvent* event)
{
    if (!dragOver || !dragOver(LocalPaths(event->mimeData()))) {
        event->ignore();
        return false;
    }
    // A source told "moved" may delete the user's originals: the list only ever takes a copy or a link.
    Qt::DropAction action = event->proposedAction();
    if (action != Qt::CopyAction && action != Qt::LinkAction) {
        if (event->possibleActions() & Qt::CopyAction)
            action = Qt::CopyAction;
        else if (event->possibleActions() & Qt::LinkAction)
            action = Qt::LinkAction;
        else {
            event->ignore();
            return false;
        }
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

void DocumentListView::dragEnterEvent(QDragEnterEvent* event)
{
    takeAsCopy(event);
}

void DocumentListView::dragMoveEvent(QDragMoveEvent* event)
{
    takeAsCopy(event);
}

void DocumentListView::dropEvent(QDropEvent* event)
{
    if (takeAsCopy(event) && dropped)
        dropped(LocalPaths(event->mimeData()));
}

} // namespace ui
