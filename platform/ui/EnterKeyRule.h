#pragma once
// The Enter key in the framework's windows, the same in the base windows and
// in the report window base: Enter moves the focus on as Tab would, except in
// a memo, which starts a new line, and in a database grid, which selects its
// next column and still gets the key.
#include "platform/ui/GridMarker.h"

class QTableView;
class QWidget;

namespace korva::ui {

class Form;

// A database grid that keeps its selected column itself (also while it has no
// row to hold a current cell) offers it through this.
class ColumnSelector {
public:
    virtual int SelectedIndex() const = 0;
    virtual void SetSelectedIndex(int column) = 0;

protected:
    ~ColumnSelector() = default;
};

// Whether the widget is a database grid: a QTableView carrying kDBGridProperty
// set to true, whatever folder its class lives in.
bool IsDBGrid(const QWidget* widget);
// The next visible column to the right becomes the selected one; from the
// last it goes back to the first. The row stays.
void SelectNextColumn(QTableView& grid);

// The window's key-preview handler for a typed character: Enter (13) in a
// database grid moves its column and passes on; in a memo it passes on; with
// any other control, or none, focused it is swallowed (set to 0) and the
// focus goes to the next control in tab order. Other keys pass untouched.
void EnterKeyRule(Form& form, char16_t& key);

} // namespace korva::ui
