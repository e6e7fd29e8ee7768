#include "framework/search/QueryTableModel.h"

#include "framework/search/DataSource.h"
#include "platform/db/Query.h"

#include <QFont>

namespace korva::search {

namespace {

// Reading a cell means making its row the query's current one; the row the
// user (or the code) had chosen is put back before anyone else looks.
class CurrentRowKeeper {
public:
    explicit CurrentRowKeeper(db::Query& q) : q_(q), recNo_(q.RecNo()), bof_(q.Bof()), eof_(q.Eof()) {}
    ~CurrentRowKeeper()
    {
        try {
            if (recNo_ <= 0 || !q_.Active())
                return;
            if (bof_ && recNo_ == 1)
                q_.First();
            else
                q_.SetRecNo(recNo_);
            if (eof_)
                q_.MoveBy(1); // already at the last row read: only marks the end again
        } catch (...) {
            // The rows are already in memory; moving between them cannot fail
            // in practice, and a destructor must not throw.
        }
    }
    CurrentRowKeeper(const CurrentRowKeeper&) = delete;
    CurrentRowKeeper& operator=(const CurrentRowKeeper&) = delete;

private:
    db::Query& q_;
    int recNo_;
    bool bof_;
    bool eof_;
};

bool IsNumber(db::FieldType t)
{
    return t == db::FieldType::Float || t == db::FieldType::Integer;
}

} // namespace

QueryTableModel::QueryTableModel(DataSource* source, QObject* parent) : QAbstractTableModel(parent), source_(source)
{
    connect(source_, &DataSource::Changed, this, &QueryTableModel::Reload);
    connect(source_, &DataSource::Edited, this, &QueryTableModel::RowsEdited);
    Reload();
}

db::Query* QueryTableModel::DataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

void QueryTableModel::Reload()
{
    beginResetModel();
    db::Query* q = DataSet();
    if (q && q->Active()) {
        rows_ = q->FetchedCount();
        columns_ = q->FieldCount();
        // Opening reads the first row; without one the cursor is already spent.
        exhausted_ = rows_ == 0;
    } else {
        // A closed query shows nothing at all, not even its old titles.
        rows_ = 0;
        columns_ = 0;
        exhausted_ = true;
    }
    endResetModel();
}

void QueryTableModel::TakeFetchedRows()
{
    db::Query* q = DataSet();
    if (!q || !q->Active())
        return;
    const int fetched = q->FetchedCount();
    if (fetched > rows_) {
        beginInsertRows(QModelIndex(), rows_, fetched - 1);
        rows_ = fetched;
        endInsertRows();
    }
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    return FieldData(index.row(), index.column(), role);
}

QVariant QueryTableModel::FieldData(int row, int field, int role) const
{
    db::Query* q = DataSet();
    if (!q || !q->Active() || row < 0 || row >= rows_ || field < 0 || field >= q->FieldCount())
        return {};
    try {
        db::Field& f = q->Fields(field);
        if (role == Qt::TextAlignmentRole)
            return IsNumber(f.DataType()) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        CurrentRowKeeper keep(*q);
        q->SetRecNo(row + 1);
        return QString::fromStdString(f.DisplayText());
    } catch (...) {
        // Painting must never let an exception into Qt; the cell stays blank.
        return {};
    }
}

Variant QueryTableModel::FieldValue(int row, int field) const
{
    db::Query* q = DataSet();
    if (!q || !q->Active() || row < 0 || row >= rows_ || field < 0 || field >= q->FieldCount())
        return Variant::Null();
    try {
        CurrentRowKeeper keep(*q);
        q->SetRecNo(row + 1);
        return q->Fields(field).AsVariant();
    } catch (...) {
        return Variant::Null();
    }
}

void QueryTableModel::SetFieldValue(int row, int field, const Variant& value)
{
    db::Query* q = DataSet();
    if (!q || !q->Active() || row < 0 || row >= rows_)
        return;
    {
        CurrentRowKeeper keep(*q);
        q->SetRecNo(row + 1);
        q->Fields(field).SetValue(value);
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryTableModel::RowsEdited()
{
    TakeFetchedRows();
    if (rows_ > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    db::Query* q = DataSet();
    if (!q || section < 0 || section >= q->FieldCount() || section >= columns_)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(q->Fields(section).DisplayLabel());
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // read-only
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const
{
    db::Query* q = DataSet();
    return !parent.isValid() && !exhausted_ && q && q->Active();
}

void QueryTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    db::Query* q = DataSet();
    const int wanted = rows_ + kFetchBatch;
    try {
        CurrentRowKeeper keep(*q);
        q->SetRecNo(wanted); // reads up to that row, or to the end
    } catch (...) {
        // A cursor that fails mid-way shows what it gave; no further attempts.
        exhausted_ = true;
    }
    if (q->FetchedCount() < wanted)
        exhausted_ = true;
    TakeFetchedRows();
}

} // namespace korva::search
