#include "framework/print/DBGrid.h"

#include "platform/ui/KeyRouter.h"

#include <QAbstractItemModel>

namespace korva::print {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    ui::KeyRouter::Ensure();
    setProperty(kDBGridProperty, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int DBGrid::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : selected_;
}

void DBGrid::SetSelectedIndex(int column)
{
    selected_ = column;
    QAbstractItemModel* m = model();
    if (!m || column < 0 || column >= m->columnCount() || m->rowCount() == 0)
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(m->index(row, column));
}

bool DBGrid::IsDBGrid(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const DBGrid*>(widget))
        return true;
    return qobject_cast<const QTableView*>(widget) && widget->property(kDBGridProperty).toBool();
}

void DBGrid::SelectNextColumn(QTableView& grid)
{
    QAbstractItemModel* m = grid.model();
    auto* own = qobject_cast<DBGrid*>(&grid);
    const int columns = m ? m->columnCount() : 0;
    if (columns == 0)
        return;
    const int current = own ? own->SelectedIndex() : (grid.currentIndex().isValid() ? grid.currentIndex().column() : 0);
    int next = -1;
    for (int c = current + 1; c < columns && next < 0; ++c)
        if (!grid.isColumnHidden(c))
            next = c;
    for (int c = 0; c < columns && next < 0; ++c)
        if (!grid.isColumnHidden(c))
            next = c;
    if (next < 0)
        return;
    if (own) {
        own->SetSelectedIndex(next);
        return;
    }
    if (m->rowCount() == 0)
        return;
    const int row = grid.currentIndex().isValid() ? grid.currentIndex().row() : 0;
    grid.setCurrentIndex(m->index(row, next));
}

} // namespace korva::print
