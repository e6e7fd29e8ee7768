#pragma once
// The rows of a query as a table for a grid. Rows come from the query's cursor
// only as the grid asks for them (canFetchMore / fetchMore), a batch at a time,
// so a result of a million rows opens as fast as one of ten.
#include "platform/core/Variant.h"

#include <QAbstractTableModel>

namespace korva::db {
class Query;
}

namespace korva::search {

class DataSource;

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read from the cursor by one fetchMore.
    static constexpr int kFetchBatch = 50;

    explicit QueryTableModel(DataSource* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Shows rows the query read by itself meanwhile (a move past the rows shown).
    void TakeFetchedRows();
    // The query as it is now: rows and columns read again from scratch.
    void Reload();

    db::Query* DataSet() const;

protected:
    // One result column's cell in a row shown (counted from 0), for a role;
    // reading it leaves the query's current row where it was.
    QVariant FieldData(int row, int field, int role) const;
    // The cell's value; null outside the rows shown or on a closed query.
    Variant FieldValue(int row, int field) const;
    // A cached edit of one cell: the query's copy of the row changes, never
    // the database.
    void SetFieldValue(int row, int field, const Variant& value);
    // Every row shown is drawn again.
    void RowsEdited();

private:
    DataSource* source_;
    int rows_ = 0;
    int columns_ = 0;
    bool exhausted_ = true;
};

} // namespace korva::search
