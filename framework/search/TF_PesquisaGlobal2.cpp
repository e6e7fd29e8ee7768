#include "framework/search/TF_PesquisaGlobal2.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/SearchControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QBoxLayout>

namespace korva::search {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    SetCaption(QStringLiteral("Pesquisa "));
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetPosition(ui::FormPosition::ScreenCenter);
    buildLayout();
    SetClientSize(705, 440);
    bindEvents();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2()
{
    // The grid outlives this object's members (Qt frees children later): it
    // must let go of the query before the query goes.
    DataSource1->SetDataSet(nullptr);
    Query.AfterOpen = nullptr;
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
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    const SearchToolBar bar = CreateSearchToolBar(this, false);
    ToolBar1 = bar.bar;
    B_OK = bar.ok;
    B_Cancela = bar.cancela;
    ToolButton1 = bar.divider;
    B_Tabela = bar.tabela;
    root->addWidget(ToolBar1);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* lines = new QVBoxLayout(Panel1);
    lines->setContentsMargins(4, 4, 4, 4);
    lines->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    ComboBox1 = new ui::ComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(160);
    ComboBox2 = new ui::ComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->SetItems(Operadores());
    Word_Search = new ui::Edit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    first->addWidget(ComboBox1);
    first->addWidget(ComboBox2);
    first->addWidget(Word_Search, 1);
    lines->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    const CaseModeButtons modes = CreateCaseModeButtons(Panel1);
    RadioMaiuscula = modes.maiusculas;
    RadioMinuscula = modes.minusculas;
    RadioIdentico = modes.identico;
    second->addWidget(RadioMaiuscula);
    second->addWidget(RadioMinuscula);
    second->addWidget(RadioIdentico);
    second->addStretch(1);
    B_Pesquisa = new ui::SpeedButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->SetCaption(QStringLiteral("&Pesquisar"));
    B_Pesquisa->SetFlat(true);
    B_Pesquisa->SetGlyph(DrawSearchGlyph(SearchGlyph::Lupa));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    second->addWidget(B_Pesquisa);
    lines->addLayout(second);
    root->addWidget(Panel1);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    root->addWidget(DBGrid1, 1);

    DataSource1 = new DataSource(this);
    DataSource1->SetDataSet(&Query);
    DBGrid1->SetDataSource(DataSource1);

    const SearchMenus menus = CreateSearchMenus(this, QStringLiteral("&Pesquisar"), QStringLiteral("&Localizar"));
    PopupMenu1 = menus.menu1;
    Pesquisar1 = menus.pesquisar;
    OK1 = menus.ok;
    Cancela1 = menus.cancela;
    SetPopupMenu(PopupMenu1);
    PopupMenu1->AttachTo(DBGrid1);
    PopupMenu2 = menus.menu2;
    Localizar1 = menus.localizar;
    PopupMenu2->AttachTo(Panel1);
}

void TF_PesquisaGlobal2::bindEvents()
{
    using T = TF_PesquisaGlobal2;
    B_OK->OnClick = ui::Bind(this, &T::B_OKClick);
    B_Cancela->OnClick = ui::Bind(this, &T::B_CancelaClick);
    B_Pesquisa->OnClick = ui::Bind(this, &T::B_PesquisaClick);
    DBGrid1->OnDblClick = ui::Bind(this, &T::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](QObject*, int column) { DBGrid1TitleClick(column); };
    DBGrid1->OnKeyDown = ui::Bind(this, &T::DBGrid1KeyDown);
    Pesquisar1->OnClick = ui::Bind(this, &T::Pesquisar1Click);
    OK1->OnClick = ui::Bind(this, &T::OK1Click);
    Cancela1->OnClick = ui::Bind(this, &T::Cancela1Click);
    Localizar1->OnClick = ui::Bind(this, &T::Localizar1Click);
    Word_Search->OnKeyDown = ui::Bind(this, &T::Word_SearchKeyDown);
    OnShow = ui::Bind(this, &T::FormShow);
    Query.AfterOpen = [this](db::Query&) { DataSource1->DataSetChanged(); };
}

Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style)
{
    // Between openings the query stays closed, whatever way this one ends.
    struct CloseQuery {
        TF_PesquisaGlobal2* f;
        ~CloseQuery()
        {
            f->Query.Close();
            f->DataSource1->DataSetChanged();
        }
    } closeQuery{this};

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

void TF_PesquisaGlobal2::B_OKClick(QObject*)
{
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject*)
{
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*)
{
    HourGlass busy;
    std::vector<std::string> lines = Query.SQL();
    ReplaceCondition(lines, SearchCondition(ComboBox1->Text().toStdString(), ComboBox2->Text().toStdString(),
                                            Word_Search->Text(), CaseModeOf(RadioMaiuscula, RadioMinuscula)));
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
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    Key = 0;
    B_OKClick(Sender);
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject* Sender)
{
    B_PesquisaClick(Sender);
}

void TF_PesquisaGlobal2::OK1Click(QObject* Sender)
{
    B_OKClick(Sender);
}

void TF_PesquisaGlobal2::Cancela1Click(QObject* Sender)
{
    B_CancelaClick(Sender);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject* Sender)
{
    B_PesquisaClick(Sender);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    Key = 0;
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
