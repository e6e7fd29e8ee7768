#pragma once
// TF_Consult_Form5: the base of consultation windows, which show a query in a
// grid. On top of TF_Single_Form5 it carries the tool-bar buttons its
// descendants bind (find, details, print, chart) and CliqueTitulo, which
// sorts a grid's query by the column whose title was clicked.
//
// The sort rewrites the statement after its ORDER BY marker (the search
// dialogs' "/* Clausula ORDER BY */" line): a statement that carries its own
// ORDER BY keeps the marker line in front of it, so the first click replaces
// it; a statement without markers gets both markers on its first click.
#include "framework/forms/TF_Single_Form5.h"

#include <memory>

class QPrinter;

namespace korva::ui {
class SpeedButton;
class ToolButton;
} // namespace korva::ui

namespace korva::search {

class DBGrid;

class TF_Consult_Form5 : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QObject* owner = nullptr);
    ~TF_Consult_Form5() override;

    ui::ToolButton* ToolButton1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;

    // Bind as a grid's OnTitleClick: sorts the grid's query by the clicked
    // column (its position in the result). A database error on reopening
    // reaches the caller; the query then stays closed with the new text.
    void CliqueTitulo(DBGrid& grid, int column);
    // Leaves no control of the window active, so a pending edit is committed.
    virtual void B_LocalizaClick(QObject* Sender);

    // The printer set-up a descendant's print command shows through the print
    // dialog service; nothing at this level uses it. Made on first use, so a
    // window that never prints never looks for printers.
    QPrinter& PrintDialog1();

private:
    std::unique_ptr<QPrinter> printer_;
};

// The sort line for a column: ORDER BY and the name as a quoted identifier,
// so no column name can change what the statement does.
std::string OrderByLine(const std::string& fieldName);

} // namespace korva::search
