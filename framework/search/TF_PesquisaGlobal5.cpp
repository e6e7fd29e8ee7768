#include "framework/search/TF_PesquisaGlobal5.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/SearchControls.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QBoxLayout>

namespace korva::search {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    SetCaption(QStringLiteral("Pesquisa "));
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetPosition(ui::FormPosition::ScreenCenter);
    buildLayout();
    SetClientSize(540, 438);
    bindEvents();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    // The grid outlives this object's members (Qt frees children later): it
    // must let go of the query before the query goes.
    DataSource1->SetDataSet(nullptr);
    Query.AfterOpen = nullptr;
}

void TF_PesquisaGlobal5::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    const SearchToolBar bar = CreateSearchToolBar(this, true);
    ToolBar1 = bar.bar;
    B_OK = bar.ok;
    B_Cancela = bar.cancela;
    ToolButton1 = bar.divider;
    B_Localiza = bar.localiza;
    B_Tabela = bar.tabela;
    root->addWidget(ToolBar1);

    Panel1 = new ui::Panel(this);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    ComboBox1 = new ui::ComboBox(Panel1);
    ComboBox1->setMinimumWidth(140);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new ui::ComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->SetItems(SearchOperators());
    Word_Search = new ui::Edit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    const CaseModeButtons modes = CreateCaseModeButtons(Panel1);
    RadioMaiuscula = modes.maiusculas;
    RadioMinuscula = modes.minusculas;
    RadioIdentico = modes.identico;
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    row->addWidget(ComboBox1, 0, Qt::AlignTop);
    row->addWidget(ComboBox2, 0, Qt::AlignTop);
    row->addWidget(Word_Search, 1, Qt::AlignTop);
    row->addLayout(cases);
    root->addWidget(Panel1);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    root->addWidget(DBGrid1, 1);

    DataSource1 = new DataSource(this);
    DataSource1->SetDataSet(&Query);
    DBGrid1->SetDataSource(DataSource1);

    const SearchMenus menus = CreateSearchMenus(this, QStringLiteral("&Localizar"), QStringLiteral("Localizar"));
    PopupMenu1 = menus.menu1;
    Pesquisar1 = menus.pesquisar;
    OK1 = menus.ok;
    Cancela1 = menus.cancela;
    SetPopupMenu(PopupMenu1);
    PopupMenu1->AttachTo(DBGrid1);
    PopupMenu2 = menus.menu2;
    Localizar1 = menus.localizar;
    PopupMenu2->AttachTo(Word_Search);
}

void TF_PesquisaGlobal5::bindEvents()
{
    B_OK->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::B_OKClick);
    B_Cancela->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::B_CancelaClick);
    B_Localiza->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::B_LocalizaClick);
    DBGrid1->OnDblClick = ui::Bind(this, &TF_PesquisaGlobal5::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](QObject*, int column) { DBGrid1TitleClick(column); };
    Pesquisar1->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::Pesquisar1Click);
    OK1->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::OK1Click);
    Cancela1->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::Cancela1Click);
    Localizar1->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::Localizar1Click);
    Word_Search->OnChange = ui::Bind(this, &TF_PesquisaGlobal5::Word_SearchChange);
    Word_Search->OnKeyDown = ui::Bind(this, &TF_PesquisaGlobal5::Word_SearchKeyDown);
    OnShow = ui::Bind(this, &TF_PesquisaGlobal5::FormShow);
    Query.AfterOpen = [this](db::Query& q) {
        DataSource1->DataSetChanged();
        QueryAfterOpen(q);
    };
}

Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style, const std::string& OrderField)
{
    // Between openings the query stays closed, whatever way this one ends.
    struct CloseQuery {
        TF_PesquisaGlobal5* f;
        ~CloseQuery()
        {
            f->Query.Close();
            f->DataSource1->DataSetChanged();
        }
    } closeQuery{this};

    Query.Close();
    std::vector<std::string> lines = WrappedStatement("SELECT * FROM (", SQL, ")");
    const std::string order = Trim(OrderField);
    if (!order.empty())
        lines.push_back("ORDER BY " + QuotedName(order));
    ReopenWith(Query, *DataSource1, lines);

    if (Style == pgWordSearch) {
        B_Localiza->SetVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->SetEnabled(true);
        const QStringList names = FieldNames(Query);
        ComboBox1->SetItems(names);
        int rowid = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].toUpper() == QLatin1String("ROWID"))
                rowid = i;
        int chosen = DefaultField - 1;
        if (chosen < 0 || chosen >= names.size())
            chosen = -1;
        if (rowid >= 0) {
            ComboBox1->removeItem(rowid);
            // The ROWID entry is gone; the chosen one keeps its place in the
            // list, and a choice of the ROWID entry itself leaves no choice.
            if (chosen == rowid)
                chosen = -1;
            else if (chosen > rowid)
                --chosen;
        }
        ComboBox1->SetItemIndex(chosen);
        SelectPosition(ComboBox2, DefaultOperator);
        Modo = 1;
    } else {
        B_Localiza->SetVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->SetEnabled(false);
        Modo = 0;
    }

    const ui::ModalResult result = ShowModal();
    if (result != ui::mrOk || !Query.Active())
        return Variant::Null();
    return Query.Fields(ResultField - 1).AsVariant();
}

std::string TF_PesquisaGlobal5::Predicado(const std::string& operador, const std::string& valor)
{
    return search::Predicado(operador, valor);
}

void TF_PesquisaGlobal5::B_OKClick(QObject*)
{
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject*)
{
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    HourGlass busy;
    std::vector<std::string> lines = Query.SQL();
    ReplaceCondition(lines, SearchCondition(ComboBox1->Text().toStdString(), ComboBox2->Text().toStdString(),
                                            Word_Search->Text(), CaseModeOf(RadioMaiuscula, RadioMinuscula)));
    ReopenWith(Query, *DataSource1, lines);
    busy.Restore();
    ApplySingleRowRule(Query, *DataSource1, [this] { B_OKClick(this); });
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject* Sender)
{
    B_OKClick(Sender);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column)
{
    SortByTitle(Query, *DataSource1, Query.Fields(Column).FieldName());
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject* Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5::OK1Click(QObject* Sender)
{
    B_OKClick(Sender);
}

void TF_PesquisaGlobal5::Cancela1Click(QObject* Sender)
{
    B_CancelaClick(Sender);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject* Sender)
{
    // A search that stops silently (several rows) ends here too, so the
    // focus stays in the search field for another try.
    B_LocalizaClick(Sender);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->Text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    Key = 0;
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5::FormShow(QObject*)
{
    if (Modo == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->SelectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::Query& DataSet)
{
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        if (UpperCase(DataSet.Fields(i).FieldName()) == "ROWID")
            DBGrid1->SetColumnVisible(i, false);
}

} // namespace korva::search
