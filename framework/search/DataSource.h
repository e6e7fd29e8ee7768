#pragma once
// Links a query to the controls that show it. The query itself tells no one
// when it opens or closes, so its owner reports each change here and every
// control bound to the source follows.
#include <QObject>

namespace korva::db {
class Query;
}

namespace korva::search {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}

    db::Query* DataSet() const { return dataSet_; }
    void SetDataSet(db::Query* query);

    // The query opened, closed or got new text: bound controls re-read it.
    void DataSetChanged();
    // The query's current row moved by code: bound controls follow it.
    void CurrentRowChanged();
    // Values of rows already read changed in the query's copy (cached edits):
    // bound controls show them again.
    void RecordsEdited();

signals:
    void Changed();
    void RowMoved();
    void Edited();

private:
    db::Query* dataSet_ = nullptr;
};

} // namespace korva::search
