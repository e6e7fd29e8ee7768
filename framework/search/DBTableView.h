#pragma once
// A grid over a query through a fixed set of columns, each bound to a result
// column by name. Columns can be hidden and titled; they share the grid's
// width or take the width of their content. A column can show 0/1 values as
// a check box that the user ticks with the mouse or the space bar: the tick
// goes into the query's own copy of the row, never to the database. A handler
// may choose each cell's colours as it is drawn.
#include "framework/search/DBGrid.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva::search {

class DBTableView;

class DBTableColumn {
public:
    DBTableColumn(DBTableView* view, int index) : view_(view), index_(index) {}

    int Index() const { return index_; }

    // The result column shown here, by name; empty for none.
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);

    bool Visible() const { return visible_; }
    void SetVisible(bool on);

    // The title: the caption once one is set (an empty one included), else
    // the bound column's name.
    QString Caption() const;
    void SetCaption(const QString& caption);

    bool CheckBox() const { return checkBox_; }
    void SetCheckBox(bool on);

    // The width kept while the columns do not share the grid's width; a check
    // box column keeps it always.
    int Width() const { return width_; }
    void SetWidth(int pixels);
    // The least width a best fit gives the column.
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int pixels) { minWidth_ = pixels; }

    Qt::Alignment HeaderAlignment() const { return headerAlignment_; }
    void SetHeaderAlignment(Qt::Alignment alignment);

private:
    friend class DBTableView; // a best fit stores its width without a new layout pass
    DBTableView* view_;
    int index_;
    std::string fieldName_;
    bool visible_ = true;
    std::optional<QString> caption_;
    bool checkBox_ = false;
    int width_ = 64;
    int minWidth_ = 0;
    Qt::Alignment headerAlignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

// One cell about to be drawn; the handler sets the colours it wants (an
// invalid colour keeps the grid's own).
struct CustomDrawCell {
    int row = -1;
    int column = -1;
    bool focused = false; // the grid's current row
    QColor textColor;
    QColor background;
};
using CustomDrawCellEvent = std::function<void(QObject* sender, CustomDrawCell& cell)>;

class DBTableView : public DBGrid {
    Q_OBJECT
public:
    explicit DBTableView(int columnCount, QWidget* parent = nullptr);
    ~DBTableView() override;

    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    DBTableColumn* Columns(int index) const;

    // The position in the result of the column a grid column is bound to, -1
    // when it is bound to none or the query has no such column.
    int FieldIndex(int column) const;
    // The text a grid column shows in a row (counted from 0).
    QString DisplayText(int row, int column) const;

    // On: the visible columns share the grid's width. Off: each keeps its own
    // width (ApplyBestFit sets them).
    bool ColumnAutoWidth() const { return autoWidth_; }
    void SetColumnAutoWidth(bool on);
    // Gives every visible column the width of its title and of the rows read.
    void ApplyBestFit();

    // Ticks or unticks a check box column's cell in a row (counted from 0).
    void SetChecked(int row, int column, bool checked);
    bool IsChecked(int row, int column) const;

    CustomDrawCellEvent OnCustomDrawCell;

    // The cell's colours as the handler chooses them.
    void CellColours(CustomDrawCell& cell) const;
    // The columns' visibility, widths and titles applied to the grid again.
    void ColumnsChanged();

    void setModel(QAbstractItemModel* model) override;

protected:
    QueryTableModel* NewModel(DataSource* source) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The first visible check box column, or -1.
    int checkColumn() const;
    void toggle(int row, int column);

    std::vector<std::unique_ptr<DBTableColumn>> columns_;
    bool autoWidth_ = true;
};

} // namespace korva::search
