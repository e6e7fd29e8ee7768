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

class TF_PesquisaGlobal2 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QObject* owner = nullptr);
    ~TF_PesquisaGlobal2() override;

    // As the general dialog's Open, without the initial sort: the rows come in
    // the statement's order until the user clicks a title. DefaultField counts
    // every result column; DefaultOperator counts in this dialog's list.
    Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // The operator list, "Contendo" first.
    static const QStringList& Operadores();

    // Controls, top to bottom.
    ui::ToolBar* ToolBar1;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    ui::ToolButton* ToolButton1; // separator
    ui::ToolButton* B_Tabela;
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::SpeedButton* B_Pesquisa;
    DBGrid* DBGrid1;

    // Non-visual parts.
    db::Query Query{"Data_Base"};
    DataSource* DataSource1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    // Handlers.
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);
    void DBGrid1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void Pesquisar1Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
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
