#pragma once
// The oldest search dialog: the caller writes the statement into its query,
// with a text parameter WordSearch when the search row is offered; the user's
// text goes into that parameter as an upper-case LIKE pattern, never into the
// statement. Titles sort through OrdenaGrid. Returns one column of the
// accepted row and keeps all of them for GetResults. One shared instance
// (F_PesquisaGlobal).
#include "framework/search/TF_PesquisaGlobal5.h"

#include <vector>

namespace korva::ui {
class Label;
class SpeedButton;
} // namespace korva::ui

namespace korva::search {

class TF_PesquisaGlobal : public SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QObject* owner = nullptr);

    // Position, counted from 1, of the column Open returns.
    std::int32_t ResultField = 1;
    // Whether the search row is offered.
    bool WordSearch = false;

    // Shows the dialog modally over the statement the caller wrote into Query.
    // Accepted: column ResultField of the current row (every column is kept
    // for GetResults); otherwise null. The query is closed afterwards.
    Variant Open();
    // A column (counted from 1) of the last accepted row.
    Variant GetResults(int position) const;

    // The pattern a search puts into the parameter WordSearch for the text,
    // in the checked search mode.
    QString Padrao(const QString& texto) const;

    // Controls below the toolbar, top to bottom.
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::RadioButton* RadioButton1;
    ui::RadioButton* RadioButton2;
    ui::RadioButton* RadioButton3;
    ui::Edit* Word_Search;
    ui::SpeedButton* B_Pesquisa;
    DBGrid* DBGrid1;

    // The search row's menu entry (Enter).
    ui::MenuItem* Pesquisar2;

    // Handlers besides the common ones.
    void B_PesquisaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);
    void Pesquisar1Click(QObject* Sender);
    void Pesquisar2Click(QObject* Sender);
    void FormShow(QObject* Sender);

private:
    void buildLayout();
    void bindEvents();
    void setPattern();

    // Every column of the last accepted row, in column order.
    std::vector<Variant> Results;
};

// The shared instance; created by the module's start-up.
extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace korva::search
