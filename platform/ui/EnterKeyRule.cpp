#include "platform/ui/EnterKeyRule.h"

#include "platform/ui/Form.h"

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace korva::ui {

namespace {

bool isMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

} // namespace

bool IsDBGrid(const QWidget* widget)
{
    return qobject_cast<const QTableView*>(widget) && widget->property(kDBGridProperty).toBool();
}

void SelectNextColumn(QTableView& grid)
{
    QAbstractItemModel* m = grid.model();
    auto* own = dynamic_cast<ColumnSelector*>(&grid);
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

void EnterKeyRule(Form& form, char16_t& key)
{
    if (key != 13)
        return;
    QWidget* active = form.ActiveControl();
    if (IsDBGrid(active)) {
        SelectNextColumn(*static_cast<QTableView*>(active));
        return;
    }
    if (isMemo(active))
        return;
    key = 0;
    form.SelectNext(true);
}

} // namespace korva::ui
