#include "framework/search/TF_PesquisaGlobal5Report.h"

#include "framework/search/DataSource.h"
#include "framework/search/SearchControls.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QBoxLayout>
#include <QSignalBlocker>

#include <algorithm>

namespace korva::search {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

constexpr const char* kSel = "SEL";

// The text of a key as the caller gets it. An empty key has no text: it
// ends the list being gathered.
std::string KeyText(db::Field& field)
{
    if (field.IsNull())
        throw EConvertError("Could not convert variant of type (Null) into type (String)");
    return field.AsString();
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QObject* owner)
    : SearchDialog(owner, {QStringLiteral("F_PesquisaGlobal5Report"), true, QStringLiteral("&Localizar"),
                           QStringLiteral("Localizar")})
{
    buildLayout();
    SetClientSize(526, 380);
    bindEvents();
}

void TF_PesquisaGlobal5Report::buildLayout()
{
    B_Localiza = LocalizaButton();
    Panel1 = new ui::Panel(this);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(4);
    CreateSearchRow(Panel1, SearchOperators());
    ComboBox1->setMinimumWidth(130);
    fields->addWidget(ComboBox1);
    fields->addWidget(ComboBox2);
    fields->addWidget(Word_Search, 1);
    left->addLayout(fields);
    pnlAtivo = new ui::Panel(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* situation = new QHBoxLayout(pnlAtivo);
    situation->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new ui::CheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->SetChecked(true);
    chkInativos = new ui::CheckBox(QStringLiteral("Inativos"), pnlAtivo);
    situation->addWidget(chkAtivos);
    situation->addWidget(chkInativos);
    situation->addStretch(1);
    left->addWidget(pnlAtivo);
    setTabOrder(Word_Search, chkAtivos);
    setTabOrder(chkAtivos, chkInativos);
    setTabOrder(chkInativos, RadioMaiuscula);
    left->addStretch(1);
    row->addLayout(left, 1);
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    row->addLayout(cases);
    Root()->addWidget(Panel1);

    cxGrid1 = new ui::Panel(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* gridBox = new QVBoxLayout(cxGrid1);
    gridBox->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new DBTableView(kGridColumns, cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    gridBox->addWidget(cxGrid1DBTableView1);
    Root()->addWidget(cxGrid1, 1);
    for (int i = 0; i < kGridColumns; ++i)
        coluna(i)->SetHeaderAlignment(Qt::AlignCenter);
    grdColunSelecionado = coluna(0);
    grdColunSelecionado->SetCheckBox(true);
    grdColunSelecionado->SetWidth(41);
    DBTableColumn** data[] = {&cxGrid1DBTableView1Column2, &cxGrid1DBTableView1Column3, &cxGrid1DBTableView1Column4,
                              &cxGrid1DBTableView1Column5, &cxGrid1DBTableView1Column6, &cxGrid1DBTableView1Column7,
                              &cxGrid1DBTableView1Column8, &cxGrid1DBTableView1Column9, &cxGrid1DBTableView1Column10};
    for (int i = 0; i < 9; ++i)
        *data[i] = coluna(i + 1);
    cxGrid1DBTableView1Column2->SetMinWidth(50);
    cxGrid1DBTableView1Column2->SetWidth(50);
    grdAtivo = coluna(kGridColumns - 1);
    grdAtivo->SetVisible(false);

    pnlMultiplasSelecao = new ui::Panel(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* ticks = new QHBoxLayout(pnlMultiplasSelecao);
    ticks->setContentsMargins(4, 2, 4, 2);
    auto tickButton = [&](SearchGlyph glyph, const QString& hint) {
        auto* b = new ui::SpeedButton(pnlMultiplasSelecao);
        b->SetFlat(true);
        b->SetGlyph(DrawSearchGlyph(glyph));
        b->SetHint(hint);
        b->setFixedSize(26, 24);
        ticks->addWidget(b);
        return b;
    };
    b_SelecionarTodos = tickButton(SearchGlyph::SelecionarTodos, QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = tickButton(SearchGlyph::DesmarcarTodos, QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = tickButton(SearchGlyph::InverterSelecao, QStringLiteral("Inverter Seleção"));
    ticks->addStretch(1);
    Root()->addWidget(pnlMultiplasSelecao);

    cxGrid1DBTableView1->SetDataSource(DataSource1);

    SetPopupMenu(PopupMenu1);
    Localizar1 = SearchRowEntry();
    PopupMenu2->AttachTo(Word_Search);
}

void TF_PesquisaGlobal5Report::bindEvents()
{
    using T = TF_PesquisaGlobal5Report;
    OnCreate = ui::Bind(this, &T::FormCreate);
    OnShow = ui::Bind(this, &T::FormShow);
    OnClose = ui::Bind(this, &T::FormCloseQuery);
    B_Localiza->OnClick = ui::Bind(this, &T::B_LocalizaClick);
    // Only the user's clicks: FormShow sets the boxes with the actions held back.
    chkAtivos->OnClick = ui::Bind(this, &T::chkAtivosClick);
    chkInativos->OnClick = ui::Bind(this, &T::chkInativosClick);
    cxGrid1DBTableView1->OnDblClick = ui::Bind(this, &T::cxGrid1DBTableView1DblClick);
    cxGrid1DBTableView1->OnCustomDrawCell = ui::Bind(this, &T::cxGrid1DBTableView1CustomDrawCell);
    b_SelecionarTodos->OnClick = ui::Bind(this, &T::b_SelecionarTodosClick);
    b_DesmarcarTodos->OnClick = ui::Bind(this, &T::b_DesmarcarTodosClick);
    b_InverterSelecao->OnClick = ui::Bind(this, &T::b_InverterSelecaoClick);
    Pesquisar1->OnClick = ui::Bind(this, &T::Pesquisar1Click);
    Localizar1->OnClick = ui::Bind(this, &T::Localizar1Click);
    Word_Search->OnChange = ui::Bind(this, &T::Word_SearchChange);
    Word_Search->OnKeyDown = ui::Bind(this, &T::Word_SearchKeyDown);
}

DBTableColumn* TF_PesquisaGlobal5Report::coluna(int index) const
{
    if (index < 0 || index >= kGridColumns)
        throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
    return cxGrid1DBTableView1->Columns(index);
}

void TF_PesquisaGlobal5Report::InicializaParametros()
{
    parametrosPesquisa = TParametrosPesquisa{};
}

std::vector<std::string> TF_PesquisaGlobal5Report::consultaBase() const
{
    return WrappedStatement("SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ");
}

void TF_PesquisaGlobal5Report::MontaConsulta()
{
    Query.Close();
    ReopenWith(Query, *DataSource1, consultaBase());
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal5Report::Open()
{
    std::optional<std::vector<std::string>> resultado;
    try {
        const QueryClosedAfter closed{this};

        const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla);
        grdColunSelecionado->SetVisible(multipla);

        std::string& ativo = parametrosPesquisa.nomeCampoAtivo;
        if (ativo.empty() && UpperCase(parametrosPesquisa.Sql).find("ATIVO") != std::string::npos)
            ativo = "ATIVO";
        pnlAtivo->setVisible(!ativo.empty());
        if (!ativo.empty())
            grdAtivo->SetFieldName(ativo);

        MontaConsulta();

        B_Localiza->SetVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->SetEnabled(true);

        const QStringList names = FieldNames(Query);
        ComboBox1->SetItems(names);
        for (int i = 0; i < kGridColumns - 1; ++i)
            coluna(i)->SetFieldName({});
        int entradaAtivo = -1;
        int entradaSel = -1;
        for (int k = 0; k < names.size(); ++k) {
            const std::string upper = names[k].toUpper().toStdString();
            if (!ativo.empty() && upper == ativo)
                entradaAtivo = k;
            if (multipla && upper == kSel)
                entradaSel = k;
            coluna(multipla ? k : k + 1)->SetFieldName(names[k].toStdString());
        }
        if (entradaAtivo >= 0) {
            ComboBox1->removeItem(entradaAtivo);
            if (entradaSel > entradaAtivo)
                --entradaSel;
        }

        // The active-flag column never shows, whatever the count.
        const int n = std::min(ComboBox1->count() + (multipla ? 0 : 1), kGridColumns - 1);
        for (int i = 1; i < kGridColumns - 1; ++i)
            coluna(i)->SetVisible(i <= n - 1);
        if (multipla)
            grdColunSelecionado->SetCaption(QString());
        if (ComboBox1->count() > 3) {
            cxGrid1DBTableView1->SetColumnAutoWidth(false);
            cxGrid1DBTableView1->ApplyBestFit();
        } else {
            cxGrid1DBTableView1->SetColumnAutoWidth(true);
        }
        if (entradaSel >= 0)
            ComboBox1->removeItem(entradaSel);
        SelectPosition(ComboBox1, parametrosPesquisa.DefaultField.AsInteger());
        SelectPosition(ComboBox2, parametrosPesquisa.DefaultOperator.AsInteger());

        // The first search runs before the dialog shows: a failure of it
        // ends Open like any other, with nothing shown and nothing returned.
        {
            const QSignalBlocker holdAtivos(chkAtivos);
            const QSignalBlocker holdInativos(chkInativos);
            chkAtivos->SetChecked(true);
            chkInativos->SetChecked(false);
        }
        pesquisa(false);

        if (ShowModal() == ui::mrOk) {
            resultado.emplace();
            lista(*resultado);
            InicializaParametros();
        }
    } catch (const std::exception&) {
        // Swallowed by design: the caller gets what was gathered, as after
        // a cancel when nothing was.
        InicializaParametros();
    }
    return resultado;
}

void TF_PesquisaGlobal5Report::lista(std::vector<std::string>& chaves)
{
    const int resultField = parametrosPesquisa.ResultField.AsInteger();
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        chaves.push_back(KeyText(Query.Fields(resultField - 1)));
        return;
    }
    Query.First();
    if (Query.RecordCount() == 1) {
        chaves.push_back(KeyText(Query.Fields(resultField)));
        return;
    }
    db::Field& sel = Query.FieldByName(kSel);
    for (Query.First(); !Query.Eof(); Query.Next())
        if (sel.AsInteger() == 1)
            chaves.push_back(KeyText(Query.Fields(resultField)));
}

void TF_PesquisaGlobal5Report::FormCreate(QObject*)
{
    InicializaParametros();
}

void TF_PesquisaGlobal5Report::FormShow(QObject*)
{
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->SelectAll();
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject*, ui::CloseAction&)
{
    if (GetModalResult() != ui::mrOk)
        InicializaParametros();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*)
{
    pesquisa(true);
}

void TF_PesquisaGlobal5Report::pesquisa(bool regraLinhaUnica)
{
    const bool filtro = !pnlAtivo->isHidden();
    const bool ativos = chkAtivos->Checked();
    const bool inativos = chkInativos->Checked();
    if (filtro && !ativos && !inativos) {
        ui::MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::MsgDlgType::Information, ui::MsgDlgBtn::OK);
        return;
    }
    HourGlass busy;
    // Built on the bare statement: the old condition, the situation line and
    // every tick go.
    std::vector<std::string> lines = consultaBase();
    ReplaceCondition(lines, TypedCondition());
    if (filtro) {
        const std::string& ativo = parametrosPesquisa.nomeCampoAtivo;
        if (ativos && !inativos)
            lines.push_back(" AND " + ativo + " = 1 ");
        else if (inativos && !ativos)
            lines.push_back(" AND " + ativo + " = 0 ");
        else
            lines.push_back("");
    }
    ReopenWith(Query, *DataSource1, lines);
    busy.Restore();
    if (regraLinhaUnica)
        ApplySingleRowRule(Query, *DataSource1, [this] { B_OKClick(this); });
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject* Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject* Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject* Sender)
{
    if (Query.IsEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query.FieldByName(kSel).SetAsInteger(1);
        DataSource1->RecordsEdited();
    }
    B_OKClick(Sender);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(QObject*, CustomDrawCell& Cell)
{
    if (Cell.focused) {
        Cell.textColor = Qt::white;
        Cell.background = QColor(10, 36, 106);
        return;
    }
    const bool ativa =
        pnlAtivo->isHidden() || cxGrid1DBTableView1->DisplayText(Cell.row, grdAtivo->Index()) == QLatin1String("1");
    Cell.textColor = ativa ? Qt::black : Qt::red;
}

void TF_PesquisaGlobal5Report::marca(int (*novo)(int atual))
{
    if (Query.IsEmpty())
        return;
    db::Field& sel = Query.FieldByName(kSel);
    const int atual = Query.RecNo();
    for (Query.First(); !Query.Eof(); Query.Next())
        sel.SetAsInteger(novo(sel.AsInteger()));
    Query.SetRecNo(atual);
    DataSource1->RecordsEdited();
    DataSource1->CurrentRowChanged();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*)
{
    marca([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*)
{
    marca([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*)
{
    marca([](int atual) { return atual != 0 ? 0 : 1; });
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject* Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject* Sender)
{
    // A search that stops silently (several rows) ends here too, so the
    // focus stays in the search field for another try.
    B_LocalizaClick(Sender);
    cxGrid1DBTableView1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->Text().isEmpty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers)
{
    if (TakeEnter(Key))
        B_LocalizaClick(Sender);
}

} // namespace korva::search
