#pragma once
// The search dialog with multiple selection: lists a caller's select
// statement like the general search dialog, filters by an active flag
// ("Ativos", "Inativos") and, in multiple-selection mode, lets the user tick
// any number of rows. The caller sets parametrosPesquisa, calls Open and gets
// the chosen keys as texts. The ticks live only in the query's own copy of
// the rows and are never written back. One shared instance
// (F_PesquisaGlobal5Report).
#include "framework/search/DBTableView.h"
#include "framework/search/TF_PesquisaGlobal5.h"

#include <optional>
#include <string>
#include <vector>

namespace korva::ui {
class CheckBox;
class SpeedButton;
} // namespace korva::ui

namespace korva::search {

struct TParametrosPesquisa {
    // The caller's select statement (an inline view: no terminating semicolon).
    std::string Sql;
    // The returned column: counted from 1 among the columns after the tick
    // column in multiple-selection mode, among all columns otherwise.
    Variant ResultField = Variant(1);
    // The preselected field (from 1; the list holds neither the tick nor the
    // active-flag column) and operator (from 1, the general dialog's list).
    Variant DefaultField = Variant(2);
    Variant DefaultOperator = Variant(3);
    // The active-flag column, in upper case; empty: "ATIVO" when the
    // statement mentions it.
    std::string nomeCampoAtivo;
    // Not consulted: this dialog always offers the search row.
    pgStyle Style = pgWordSearch;
    // Tick column (first column, SEL) and tick buttons.
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public SearchDialog, public SearchRow {
    Q_OBJECT
public:
    // Result columns the grid can hold, tick and active-flag columns included.
    static constexpr int kGridColumns = 11;

    explicit TF_PesquisaGlobal5Report(QObject* owner = nullptr);

    // Set before every Open; back at the defaults after every use.
    TParametrosPesquisa parametrosPesquisa;

    // Shows the dialog modally. Accepted: the keys as texts (multiple
    // selection: every ticked row in result order, or the only row ticked or
    // not; single selection: the current row). Cancelled: nothing. A failure
    // inside (a faulty statement, too many columns, no SEL column, an empty
    // key) is not reported: the result is what was gathered by then.
    std::optional<std::vector<std::string>> Open();

    // Its own controls, top to bottom: the toolbar's search button, the
    // search row (around the controls of SearchRow), the grid, the tick bar.
    ui::ToolButton* B_Localiza;
    ui::Panel* Panel1;
    ui::Panel* pnlAtivo;
    ui::CheckBox* chkAtivos;
    ui::CheckBox* chkInativos;
    ui::Panel* cxGrid1;
    DBTableView* cxGrid1DBTableView1;
    DBTableColumn* grdColunSelecionado;
    DBTableColumn* cxGrid1DBTableView1Column2;
    DBTableColumn* cxGrid1DBTableView1Column3;
    DBTableColumn* cxGrid1DBTableView1Column4;
    DBTableColumn* cxGrid1DBTableView1Column5;
    DBTableColumn* cxGrid1DBTableView1Column6;
    DBTableColumn* cxGrid1DBTableView1Column7;
    DBTableColumn* cxGrid1DBTableView1Column8;
    DBTableColumn* cxGrid1DBTableView1Column9;
    DBTableColumn* cxGrid1DBTableView1Column10;
    DBTableColumn* grdAtivo;
    ui::Panel* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    // The search field's menu entry (Enter).
    ui::MenuItem* Localizar1;

    // Handlers besides the common ones.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormCloseQuery(QObject* Sender, ui::CloseAction& Action);
    void B_LocalizaClick(QObject* Sender);
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void cxGrid1DBTableView1CustomDrawCell(QObject* Sender, CustomDrawCell& Cell);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

private:
    void buildLayout();
    void bindEvents();
    void InicializaParametros();
    void MontaConsulta();
    // The statement rebuilt, without a condition, a situation line or ticks.
    std::vector<std::string> consultaBase() const;
    // A search; the first one, before the dialog shows, never closes it.
    void pesquisa(bool regraLinhaUnica);
    // Sets every row's tick from its current one.
    void marca(int (*novo)(int atual));
    // The accepted keys, added one by one: a failure keeps those before it.
    void lista(std::vector<std::string>& chaves);
    DBTableColumn* coluna(int index) const;
};

// The module's shared multiple-selection search dialog; created by the
// module's start-up.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace korva::search
