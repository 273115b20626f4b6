// Item model adapter that shows a DocumentList in a list view and follows its every change.
#pragma once

#include "doclist/DocumentList.h"

#include <QAbstractTableModel>

#include <functional>

namespace ui {

class DocumentListModel : public QAbstractTableModel, private doclist::DocumentList::Listener
{
public:
    // Becomes the list's listener; the list must outlive the model.
    explicit DocumentListModel(doclist::DocumentList& list, QObject* parent = nullptr);
    ~DocumentListModel() override;

    // Adds the one column; before that the model has none.
    void addColumn(const QString& header);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Told after entry i (from 1) went, and after the list was cleared.
    std::function<void(std::size_t)> entryRemoved;
    std::function<void()> listCleared;

private:
    void beforeInsert(std::size_t i) override;
    void afterInsert() override;
    void beforeRemove(std::size_t i) override;
    void afterRemove() override;
    void exchanged(std::size_t i, std::size_t j) override;
    void beforeClear() override;
    void afterClear() override;

    doclist::DocumentList& m_list;
    bool m_hasColumn = false;
    QString m_header;
    std::size_t m_removing = 0;
};

} // namespace ui
