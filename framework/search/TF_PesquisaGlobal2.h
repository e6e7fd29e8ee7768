#pragma once
// The earlier generation of the search dialog: like the general search
// dialog, but with the search button on the search row, "Contendo" first in
// the operator list, no initial sort, no ROWID rule, and a search that never
// closes the dialog by itself. One shared instance (F_PesquisaGlobal2).
#include "framework/search/TF_PesquisaGlobal5.h"

namespace korva::ui {
class SpeedButton;
}

namespace korva::search {

class TF_PesquisaGlobal2 : public SearchDialog, public SearchRow {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QObject* owner = nullptr);

    // As the general dialog's Open, without the initial sort: the rows come in
    // the statement's order until the user clicks a title. DefaultField counts
    // every result column; DefaultOperator counts in this dialog's list.
    Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // The operator list, "Contendo" first.
    static const QStringList& Operadores();

    // Its own controls: the search row (around the controls of SearchRow),
    // its search button, the grid, and the search row's menu entry.
    ui::Panel* Panel1;
    ui::SpeedButton* B_Pesquisa;
    DBGrid* DBGrid1;
    ui::MenuItem* Localizar1;

    // Handlers besides the common ones.
    void B_PesquisaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);
    void DBGrid1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void Pesquisar1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void FormShow(QObject* Sender);

private:
    void buildLayout();
    void bindEvents();
};

// The shared instance; created by the module's start-up.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace korva::search
