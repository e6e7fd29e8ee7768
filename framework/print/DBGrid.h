#pragma once
// The standard database grid of the Enter-key rule: a QTableView that counts
// as a database grid (see platform/ui/EnterKeyRule.h) and remembers its
// selected column even while it has no rows. Grids of other folders take part
// by carrying the property named by kDBGridProperty, without deriving from it.
#include "platform/ui/EnterKeyRule.h"
#include "platform/ui/Events.h"

#include <QTableView>

namespace korva::print {

inline constexpr const char* kDBGridProperty = ui::kDBGridProperty;

class DBGrid : public QTableView, public ui::KeyEventProperties, public ui::ColumnSelector {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // The selected column, counted from 0; remembered even while the grid has no rows.
    int SelectedIndex() const override;
    void SetSelectedIndex(int column) override;

private:
    int selected_ = 0;
};

} // namespace korva::print
