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

} // namespace korva::print
