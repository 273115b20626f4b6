// The report-style list view of the documents: one column, mouse and key events passed on as calls.
#pragma once

#include <QTreeView>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class DocumentListView : public QTreeView
{
public:
    explicit DocumentListView(QWidget* parent = nullptr);

    // Entry (from 1) under a point of the viewport; 0 for none.
    std::size_t rowAt(const QPoint& viewportPoint) const;
    // Local paths of the files and folders a drag carries; empty when it carries none.
    static std::vector<std::string> LocalPaths(const QMimeData* data);

    // Where the events go; rows counted from 1, 0 for none.
    std::function<void(int keyCode)> keyDown;
    std::function<void()> doubleClicked;
    std::function<void()> mouseDown;
    std::function<void(std::size_t selectedRow)> itemClicked;
    std::function<void(std::size_t hitRow, int screenY)> mouseMoved;
    std::function<void()> mouseUp;
    std::function<bool(const std::vector<std::string>&)> dragOver;
    std::function<void(const std::vector<std::string>&)> dropped;
    // Entry (from 1) the list reports as selected; 0 for none.
    std::function<std::size_t()> selectedRow;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Accepts a drag of local files as a copy or a link, telling the source so; false when refused.
    bool takeAsCopy(QDropEvent* event);
};

} // namespace ui
