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

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QObject* owner)
    : SearchDialog(owner, {QStringLiteral("F_PesquisaGlobal5"), true, QStringLiteral("&Localizar"),
                           QStringLiteral("Localizar")})
{
    buildLayout();
    SetClientSize(540, 438);
    bindEvents();
}

void TF_PesquisaGlobal5::buildLayout()
{
    B_Localiza = LocalizaButton();
    Panel1 = new ui::Panel(this);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    CreateSearchRow(Panel1, SearchOperators());
    ComboBox1->setMinimumWidth(140);
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    row->addWidget(ComboBox1, 0, Qt::AlignTop);
    row->addWidget(ComboBox2, 0, Qt::AlignTop);
    row->addWidget(Word_Search, 1, Qt::AlignTop);
    row->addLayout(cases);
    Root()->addWidget(Panel1);

    DBGrid1 = AddGrid();

    SetPopupMenu(PopupMenu1);
    PopupMenu1->AttachTo(DBGrid1);
    Localizar1 = SearchRowEntry();
    PopupMenu2->AttachTo(Word_Search);
}

void TF_PesquisaGlobal5::bindEvents()
{
    B_Localiza->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::B_LocalizaClick);
    DBGrid1->OnDblClick = ui::Bind(this, &TF_PesquisaGlobal5::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](QObject*, int column) { DBGrid1TitleClick(column); };
    Pesquisar1->OnClick = ui::Bind(this, &TF_PesquisaGlobal5::Pesquisar1Click);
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
    const QueryClosedAfter closed{this};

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

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    HourGlass busy;
    std::vector<std::string> lines = Query.SQL();
    ReplaceCondition(lines, TypedCondition());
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
    if (TakeEnter(Key))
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
