/*
 * Adapts a DocumentList to Qt's item model: the model registers as the list's listener and turns
 * each 1-based notification into the matching begin/end row calls on 0-based rows. Rows are read
 * from the list on demand, and no column exists until addColumn is called. Removals and clears are
 * passed on to the callbacks only after the view has been told, so a receiver sees the model
 * already updated.
 */
#include "ui/DocumentListModel.h"

namespace ui {

DocumentListModel::DocumentListModel(doclist::DocumentList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list)
{
    m_list.setListener(this);
}

DocumentListModel::~DocumentListModel()
{
    // Unregisters so the list never calls into a destroyed model.
    m_list.setListener(nullptr);
}

void DocumentListModel::addColumn(const QString& header)
{
    // A second call is ignored, and the header keeps its first text.
    if (m_hasColumn)
        return;
    // The column is inserted between begin and end, so attached views see the column count go from
    // 0 to 1.
    beginInsertColumns(QModelIndex(), 0, 0);
    m_hasColumn = true;
    m_header = header;
    endInsertColumns();
}

int DocumentListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_list.count());
}

int DocumentListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_hasColumn ? 0 : 1;
}

QVariant DocumentListModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes of another model and rows out of range before the list is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // No tooltip of the rows' own: the list's instruction tooltip shows over them too.
    if (role != Qt::DisplayRole)
        return {};
    // Row 0 shows list entry 1.
    return QString::fromStdString(m_list.text(static_cast<std::size_t>(index.row()) + 1));
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && m_hasColumn && role == Qt::DisplayRole)
        return m_header;
    return {};
}

Qt::ItemFlags DocumentListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the empty viewport, so drops are accepted there while rows
    // themselves are not drop targets.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DocumentListModel::beforeInsert(std::size_t i)
{
    // Entry 1 is row 0.
    const int row = static_cast<int>(i) - 1;
    beginInsertRows(QModelIndex(), row, row);
}

void DocumentListModel::afterInsert()
{
    endInsertRows();
}

void DocumentListModel::beforeRemove(std::size_t i)
{
    const int row = static_cast<int>(i) - 1;
    // Kept for afterRemove, which is told no index.
    m_removing = i;
    beginRemoveRows(QModelIndex(), row, row);
}

void DocumentListModel::afterRemove()
{
    endRemoveRows();
    // Called after endRemoveRows, so the receiver sees the row already gone.
    if (entryRemoved)
        entryRemoved(m_removing);
}

void DocumentListModel::exchanged(std::size_t i, std::size_t j)
{
    // Without a column there is no valid index to report.
    if (!m_hasColumn)
        return;
    for (const std::size_t row : {i, j}) {
        // Both rows are signalled; exchanging entries 2 and 5 signals rows 1 and 4.
        const QModelIndex changed = index(static_cast<int>(row) - 1, 0);
        emit dataChanged(changed, changed);
    }
}

void DocumentListModel::beforeClear()
{
    // A clear is a full model reset rather than one removal per row.
    beginResetModel();
}

void DocumentListModel::afterClear()
{
    endResetModel();
    if (listCleared)
        listCleared();
}

} // namespace ui
