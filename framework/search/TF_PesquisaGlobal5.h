#pragma once
// The module's general search dialog: lists the rows of a caller's select
// statement, lets the user narrow them with one condition on one column and
// sort them by a column title, and returns one column of the accepted row.
// One shared instance (F_PesquisaGlobal5) serves every caller through Open.
#include "framework/search/SearchControls.h"
#include "framework/search/SearchCore.h"
#include "framework/search/SearchDialog.h"
#include "platform/core/Variant.h"

#include <string>

namespace korva::ui {
class ComboBox;
class Edit;
class Panel;
class RadioButton;
} // namespace korva::ui

namespace korva::search {

class DBGrid;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public SearchDialog, public SearchRow {
    Q_OBJECT
public:
    // The comment lines after which the condition line and the sort line live.
    static constexpr const char* kWhereMarker = search::kWhereMarker;
    static constexpr const char* kOrderByMarker = search::kOrderByMarker;

    explicit TF_PesquisaGlobal5(QObject* owner = nullptr);

    // Shows the dialog modally over the rows of SQL and returns column
    // ResultField (from 1) of the accepted row, with the column's own type;
    // Null when the user cancels, the grid is empty or the value is empty.
    // DefaultField (from 1, a ROWID column counted) and DefaultOperator (from
    // 1) preselect the search row; OrderField names the column of the initial
    // ascending sort (blank: the statement's own order). A database error while
    // the rows are first read leaves here as an exception before anything shows.
    Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                 const std::string& OrderField);

    // The condition for one operator text and one typed value (the value
    // trimmed and written as a text literal), ending in one blank.
    static std::string Predicado(const std::string& operador, const std::string& valor);

    // Its own controls: the toolbar's search button, the search row (around
    // the controls of SearchRow), the grid, and the search field's menu entry.
    ui::ToolButton* B_Localiza;
    ui::Panel* Panel1;
    DBGrid* DBGrid1;
    ui::MenuItem* Localizar1;

    // Handlers besides the common ones.
    void B_LocalizaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);
    void Pesquisar1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void FormShow(QObject* Sender);
    void QueryAfterOpen(db::Query& DataSet);

private:
    void buildLayout();
    void bindEvents();
    // 1 while the current opening offers the search row, else 0.
    int Modo = 0;
};

// The module's shared search dialog; created by the module's start-up.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace korva::search
