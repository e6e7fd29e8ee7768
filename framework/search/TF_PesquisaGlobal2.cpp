#include "framework/search/TF_PesquisaGlobal2.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"

#include <QBoxLayout>

namespace korva::search {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QObject* owner)
    : SearchDialog(owner, {QStringLiteral("F_PesquisaGlobal2"), false, QStringLiteral("&Pesquisar"),
                           QStringLiteral("&Localizar")})
{
    buildLayout();
    SetClientSize(705, 440);
    bindEvents();
}

const QStringList& TF_PesquisaGlobal2::Operadores()
{
    static const QStringList ops = [] {
        QStringList l = SearchOperators();
        l.move(l.indexOf(QStringLiteral("Contendo")), 0);
        return l;
    }();
    return ops;
}

void TF_PesquisaGlobal2::buildLayout()
{
    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    CreateSearchRow(Panel1, Operadores());
    ComboBox1->setMinimumWidth(160);
    B_Pesquisa = CreatePesquisarButton(Panel1);

    auto* lines = new QVBoxLayout(Panel1);
    lines->setContentsMargins(4, 4, 4, 4);
    lines->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    first->addWidget(ComboBox1);
    first->addWidget(ComboBox2);
    first->addWidget(Word_Search, 1);
    lines->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    second->addWidget(RadioMaiuscula);
    second->addWidget(RadioMinuscula);
    second->addWidget(RadioIdentico);
    second->addStretch(1);
    second->addWidget(B_Pesquisa);
    lines->addLayout(second);
    Root()->addWidget(Panel1);

    DBGrid1 = AddGrid();

    SetPopupMenu(PopupMenu1);
    PopupMenu1->AttachTo(DBGrid1);
    // The whole search row: Enter in any of its controls searches.
    Localizar1 = SearchRowEntry();
    PopupMenu2->AttachTo(Panel1);
}

void TF_PesquisaGlobal2::bindEvents()
{
    using T = TF_PesquisaGlobal2;
    B_Pesquisa->OnClick = ui::Bind(this, &T::B_PesquisaClick);
    DBGrid1->OnDblClick = ui::Bind(this, &T::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](QObject*, int column) { DBGrid1TitleClick(column); };
    DBGrid1->OnKeyDown = ui::Bind(this, &T::DBGrid1KeyDown);
    Pesquisar1->OnClick = ui::Bind(this, &T::Pesquisar1Click);
    Localizar1->OnClick = ui::Bind(this, &T::Localizar1Click);
    Word_Search->OnKeyDown = ui::Bind(this, &T::Word_SearchKeyDown);
    OnShow = ui::Bind(this, &T::FormShow);
}

Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style)
{
    const QueryClosedAfter closed{this};
    Query.Close();
    ReopenWith(Query, *DataSource1, WrappedStatement("SELECT * FROM (", SQL, ")"));

    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    Pesquisar1->SetVisible(wordSearch);
    Pesquisar1->SetEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->SetItems(FieldNames(Query));
        SelectPosition(ComboBox1, DefaultField);
        SelectPosition(ComboBox2, DefaultOperator);
    }

    const ui::ModalResult result = ShowModal();
    if (result != ui::mrOk || !Query.Active())
        return Variant::Null();
    return Query.Fields(ResultField - 1).AsVariant();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*)
{
    HourGlass busy;
    std::vector<std::string> lines = Query.SQL();
    ReplaceCondition(lines, TypedCondition());
    ReopenWith(Query, *DataSource1, lines);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject* Sender)
{
    B_OKClick(Sender);
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column)
{
    SortByTitle(Query, *DataSource1, Query.Fields(Column).FieldName());
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers)
{
    if (TakeEnter(Key))
        B_OKClick(Sender);
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject* Sender)
{
    B_PesquisaClick(Sender);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject* Sender)
{
    B_PesquisaClick(Sender);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers)
{
    if (TakeEnter(Key))
        B_PesquisaClick(Sender);
}

void TF_PesquisaGlobal2::FormShow(QObject*)
{
    if (!Panel1->isHidden()) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->SelectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace korva::search
