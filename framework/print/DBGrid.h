#pragma once
// What the framework's Enter-key rules need of a database grid: recognising
// one, and moving its selected column. Any QTableView counts as a database grid
// when it is a DBGrid or carries the property named by kDBGridProperty set to
// true, so grids of other folders take part without deriving from this class.
#include "platform/ui/Events.h"
#include "platform/ui/GridMarker.h"

#include <QTableView>

namespace korva::print {

inline constexpr const char* kDBGridProperty = ui::kDBGridProperty;

class DBGrid : public QTableView, public ui::KeyEventProperties {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // The selected column, counted from 0; remembered even while the grid has no rows.
    int SelectedIndex() const;
    void SetSelectedIndex(int column);

    // Whether the widget is a database grid (see above).
    static bool IsDBGrid(const QWidget* widget);
    // Enter in a database grid: the next visible column to the right becomes the
    // selected one; from the last one it goes back to the first. The row stays.
    static void SelectNextColumn(QTableView& grid);

private:
    int selected_ = 0;
};

} // namespace korva::print
