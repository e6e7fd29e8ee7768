#include "framework/search/TF_PesquisaGlobal.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/OrdenaGrid.h"
#include "framework/search/SearchControls.h"
#include "platform/core/Exception.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QBoxLayout>

namespace korva::search {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QObject* owner)
    : SearchDialog(owner, {QStringLiteral("F_PesquisaGlobal"), false, QStringLiteral("&Pesquisar"),
                           QStringLiteral("&Localizar")})
{
    buildLayout();
    SetClientSize(426, 336);
    bindEvents();
}

void TF_PesquisaGlobal::buildLayout()
{
    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* lines = new QVBoxLayout(Panel1);
    lines->setContentsMargins(4, 4, 4, 4);
    lines->setSpacing(2);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    Label1 = new ui::Label(QStringLiteral("Modo de Pesquisa:"), Panel1);
    RadioButton1 = new ui::RadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton2 = new ui::RadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton3 = new ui::RadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton1->SetChecked(true);
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch(1);
    lines->addLayout(modes);
    auto* search = new QHBoxLayout;
    search->setSpacing(4);
    Word_Search = new ui::Edit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = CreatePesquisarButton(Panel1);
    search->addWidget(Word_Search, 1);
    search->addWidget(B_Pesquisa);
    lines->addLayout(search);
    Root()->addWidget(Panel1);

    DBGrid1 = AddGrid();

    // Esc and F3 belong to the grid alone; the search row has only Enter.
    PopupMenu1->AttachTo(DBGrid1);
    Pesquisar2 = SearchRowEntry();
    PopupMenu2->AttachTo(Panel1);
}

void TF_PesquisaGlobal::bindEvents()
{
    using T = TF_PesquisaGlobal;
    B_Pesquisa->OnClick = ui::Bind(this, &T::B_PesquisaClick);
    DBGrid1->OnDblClick = ui::Bind(this, &T::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](QObject*, int column) { DBGrid1TitleClick(column); };
    Pesquisar1->OnClick = ui::Bind(this, &T::Pesquisar1Click);
    Pesquisar2->OnClick = ui::Bind(this, &T::Pesquisar2Click);
    OnShow = ui::Bind(this, &T::FormShow);
}

Variant TF_PesquisaGlobal::Open()
{
    const QueryClosedAfter closed{this};

    if (ShowModal() != ui::mrOk || !Query.Active())
        return Variant::Null();
    std::vector<Variant> row;
    for (int i = 0; i < Query.FieldCount(); ++i)
        row.push_back(Query.Fields(i).AsVariant());
    const Variant result = Query.Fields(ResultField - 1).AsVariant();
    Results = std::move(row);
    return result;
}

Variant TF_PesquisaGlobal::GetResults(int position) const
{
    if (position < 1 || position > static_cast<int>(Results.size()))
        throw EInvalidOperation("List index out of bounds (" + std::to_string(position - 1) + ")");
    return Results[static_cast<std::size_t>(position - 1)];
}

QString TF_PesquisaGlobal::Padrao(const QString& texto) const
{
    const QString valor = texto.trimmed().toUpper();
    if (RadioButton2->Checked())
        return valor + QLatin1Char('%');
    if (RadioButton3->Checked())
        return QLatin1Char('%') + valor;
    return QLatin1Char('%') + valor + QLatin1Char('%');
}

void TF_PesquisaGlobal::setPattern()
{
    Query.ParamByName("WordSearch").SetAsString(Padrao(Word_Search->Text()).toStdString());
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*)
{
    setPattern();
    Query.Close();
    DataSource1->DataSetChanged();
    Query.Open();
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject* Sender)
{
    B_OKClick(Sender);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column)
{
    OrdenaGrid(*DBGrid1, Column);
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject* Sender)
{
    B_PesquisaClick(Sender);
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject* Sender)
{
    B_PesquisaClick(Sender);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal::FormShow(QObject*)
{
    Pesquisar1->SetEnabled(WordSearch);
    Word_Search->SetText(QString());
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus(Qt::OtherFocusReason);
        setPattern();
    } else {
        Panel1->setVisible(false);
    }
    Query.Close();
    DataSource1->DataSetChanged();
    Query.Open();
}

} // namespace korva::search
