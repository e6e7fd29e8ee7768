#pragma once
// A read-only grid over a query: one column per result column, titles in bold
// that answer a click, rows read on demand, and the grid's current row kept in
// step with the query's current row both ways. Columns take the width of
// their title and of the widest of the first rows each time the grid's data
// changes, except a column the user widened or narrowed by hand, which keeps
// the user's width for as long as the grid shows the same columns.
#include "platform/ui/Events.h"

#include <QHash>
#include <QStringList>
#include <QTableView>

#include <functional>

namespace korva::search {

class DataSource;
class QueryTableModel;

// A click on a column's title, with the column's position in the result.
using TitleClickEvent = std::function<void(QObject* sender, int column)>;

class DBGrid : public QTableView, public ui::KeyEventProperties {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    DataSource* GetDataSource() const { return source_; }
    void SetDataSource(DataSource* source);
    QueryTableModel* Model() const { return model_; }

    // Column visibility, by the column's position in the result.
    bool ColumnVisible(int column) const { return !isColumnHidden(column); }
    void SetColumnVisible(int column, bool visible) { setColumnHidden(column, !visible); }

    // The grid's current row, counted from 0; -1 when there is none.
    int CurrentRow() const;

    ui::NotifyEvent OnDblClick;
    TitleClickEvent OnTitleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // The table model the grid shows its data source through.
    virtual QueryTableModel* NewModel(DataSource* source);

private:
    void fitColumns();
    void followQuery();   // the query moved: the grid follows
    void currentMoved(const QModelIndex& current); // the user moved: the query follows

    DataSource* source_ = nullptr;
    QueryTableModel* model_ = nullptr;
    bool following_ = false;
    bool fitting_ = false;
    QStringList fittedTitles_;      // the columns the widths below belong to
    QHash<int, int> userWidths_;    // column -> width the user gave it
};

} // namespace korva::search
