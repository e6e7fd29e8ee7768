/*
 * Turns one printed balance line into a window of the rows it sums, with their total checked
 * against the printed figure. LinhaQueAbre reads a row of the run's query into a LinhaAberta; Abre
 * picks the detail statement from it, opens Q_Detalhe, sums the value column, writes the footer
 * and then has montaListagem lay out the printable listing. The grid, the sum and the listing
 * share Q_Detalhe and its one cursor, so code that walks the rows puts it back on the first one
 * afterwards. Column titles and formats are set on the query's fields at each opening, and both
 * grid and listing take them from there.
 */
#include "reports/balanco/TF_DetalheBalanco.h"

#include "framework/print/ToolGlyphs.h"
#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "platform/core/SysUtils.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/SystemValue.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "reports/balanco/BalancoComparacao.h"
#include "reports/balanco/BalancoStyle.h"

#include <QLabel>

#include <cmath>

namespace korva::balanco {

namespace {

using report::Align;
using report::FontSpec;
using report::RectMM;

const FontSpec k12Bold{"Arial", 12, true};

// The columns' titles as an accountant reads them; the statements keep the
// names the tool's files carry.
const char* Titulo(const std::string& coluna)
{
    static const std::pair<const char*, const char*> kTitulos[] = {
        {"TITULO", "Título"},
        {"ESPECIE", "Espécie"},
        {"CODIGO_EMPRESA", "Empresa"},
        {"CODIGO_EMPRESA_LOCAL", "Empresa Local"},
        {"DATA_EMISSAO", "Emissão"},
        {"DATA_VENCIMENTO", "Vencimento"},
        {"VALOR_TITULO", "Valor do Título"},
        {"RECEBIDO", "Recebido"},
        {"VALOR_ATUALIZADO", "Valor Atualizado"},
        {"PAGO", "Pago"},
        {"VALOR_ABERTO", "Valor em Aberto"},
        {"BAIXADO", "Baixado"},
        {"EMPENHO", "Empenho"},
        {"GRUPO", "Lado"},
        {"DATA", "Data"},
        {"HISTORICO", "Histórico"},
        {"VALOR_DEBITO", "Débito"},
        {"VALOR_CREDITO", "Crédito"},
        {"VALOR", "Valor"},
        {"SALDO", "Saldo"},
        {"CONTA_CORRENTE", "Conta Corrente"},
        {"NUMERO_CONTA", "Conta"},
        {"DESCRICAO_CONTA", "Descrição da Conta"},
        {"CODIGO_BANCO", "Banco"},
        {"NOME_BANCO", "Nome do Banco"},
        {"CODIGO_MATERIAL", "Material"},
        {"MATERIAL", "Material"},
        {"DESCRICAO", "Descrição"},
        {"CODIGO_ALMOXARIFADO", "Almoxarifado"},
        {"ALMOXARIFADO", "Almoxarifado"},
        {"NOME_ALMOXARIFADO", "Nome do Almoxarifado"},
        {"QUANTIDADE", "Quantidade"},
        {"CUSTO_MEDIO", "Custo Médio"},
        {"CONTA", "Conta"},
    };
    for (const auto& [nome, titulo] : kTitulos)
        if (coluna == nome)
            return titulo;
    // A column missing from the table gives null, and PreparaColunas then leaves the field's own
    // label in place.
    return nullptr;
}

// Titles and money formats, after every opening: a sort opens the rows anew.
// Amounts show two places and thousands separators, a unit cost also the
// places it has beyond the cents; other numbers (quantities, codes) as they are.
void PreparaColunas(db::Query& q)
{
    for (int i = 0; i < q.FieldCount(); ++i) {
        db::Field& f = q.Fields(i);
        if (const char* titulo = Titulo(f.FieldName()))
            f.SetDisplayLabel(titulo);
        // Only Float fields get a format here. montaListagem also reads an empty format as a sign
        // of a short number and gives it a narrower column.
        if (f.DataType() != db::FieldType::Float)
            continue;
        // The two optional-digit formats differ past the cents: a unit cost of 1.2345 keeps its
        // four places, where an amount would be rounded to 1.23.
        if (ColunaDeValor(f.FieldName()))
            f.SetDisplayFormat("#,##0.00");
        else if (f.FieldName() == "CUSTO_MEDIO")
            f.SetDisplayFormat("#,##0.00####");
    }
}

} // namespace

TF_DetalheBalanco::TF_DetalheBalanco(QObject* owner)
    : TF_Consult_Form5(owner), Q_Detalhe("Data_Base"), Pipeline(Q_Detalhe)
{
    setObjectName(QStringLiteral("F_DetalheBalanco"));
    SetBorderIcons(true, true);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetClientSize(900, 520);
    // Set before Abre can open the query, so that labels and formats are already on the fields
    // when the column widths are worked out from them.
    Q_Detalhe.AfterOpen = [](db::Query& q) { PreparaColunas(q); };
    DS_Detalhe = new search::DataSource(this);
    DS_Detalhe->SetDataSet(&Q_Detalhe);
    Grade = new search::DBGrid(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->SetDataSource(DS_Detalhe);
    Grade->OnTitleClick = [this](QObject*, int coluna) { CliqueTitulo(*Grade, coluna); };
    AddClientControl(Grade, 1);
    L_Total = new QLabel(this);
    L_Total->setObjectName(QStringLiteral("L_Total"));
    L_Total->setContentsMargins(6, 3, 6, 3);
    AddClientControl(L_Total, 0);

    // Nothing here to find or to detail further.
    B_Localiza->SetVisible(false);
    b_detalhe->SetVisible(false);
    b_imprime->OnClick = [this](QObject* s) { b_imprimeClick(s); };
    B_Exportar = new ui::SpeedButton(ToolBar1);
    B_Exportar->setObjectName(QStringLiteral("B_Exportar"));
    B_Exportar->SetCaption(QStringLiteral("&Exportar"));
    B_Exportar->SetHint(QStringLiteral("Exportar as linhas para planilha ou PDF"));
    B_Exportar->SetFlat(true);
    B_Exportar->SetBoldNavyCaption(true);
    B_Exportar->setFont(b_imprime->font());
    B_Exportar->SetGlyph(print::DrawGlyph(print::Glyph::Export, 10));
    B_Exportar->setFixedSize(b_imprime->size());
    B_Exportar->OnClick = [this](QObject* s) { B_ExportarClick(s); };
    ToolBar1->Add(B_Exportar);
    // Stays hidden until Abre finds OnExportar assigned; a caller that wants the button must set
    // the callback before calling Abre.
    B_Exportar->SetVisible(false);

    Listagem.setup = report::PageSetup::Letter();
    Listagem.setup.orientation = report::Orientation::Landscape;
    // Landscape Letter is 279.4 mm wide; less 6.35 mm on each side it leaves the 266.7 mm that
    // montaListagem divides. Paper, orientation or margins cannot change without kLargura there.
    Listagem.setup.SetMargins(6.35);
    Listagem.setup.documentName = "Detalhe";
    Listagem.body.pipeline = &Pipeline;
}

// Needs the query open, with its labels and formats applied, and the footer text already in
// L_Total. It adds elements to the bands without emptying them, so a second call would print the
// columns twice, one over the other.
void TF_DetalheBalanco::montaListagem(const QString& titulo)
{
    // Landscape Letter: 266.7 mm between the margins, shared by the columns
    // by what they hold.
    constexpr double kLargura = 266.7;
    constexpr double kLinha = 3.704;
    std::vector<double> pesos;
    double soma = 0;
    for (int i = 0; i < Q_Detalhe.FieldCount(); ++i) {
        const db::Field& f = Q_Detalhe.Fields(i);
        // Weights are relative shares, not millimetres: 30 for text, 16 for a formatted number, 10
        // for a plain one, 11 for a date.
        double peso = 30;
        if (f.DataType() == db::FieldType::Float || f.DataType() == db::FieldType::Integer)
            peso = f.DisplayFormat().empty() ? 10 : 16;
        else if (f.DataType() == db::FieldType::DateTime)
            peso = 11;
        // A long title widens a narrow column: "Valor Atualizado" has 16 characters, so it asks
        // for 25.6 instead of an amount's 16. The length is taken from the QString because an
        // accented letter would count as two bytes in UTF-8.
        peso = std::max(peso, static_cast<double>(QString::fromStdString(f.DisplayLabel()).size()) * 1.6);
        pesos.push_back(peso);
        soma += peso;
    }
    report::Band& h = Listagem.pageHeader;
    h.height = 18;
    h.Add<report::Label>(titulo, RectMM{0, 0, kLargura, 6}, k12Bold);
    h.Add<report::Label>(QStringLiteral("Página:"), RectMM{kLargura - 22, 7, 12, kLinha}, k8);
    h.Add<report::SystemValue>(report::SystemValue::Kind::PageNumber, RectMM{kLargura - 10, 7, 10, kLinha}, k8);
    h.Add<report::SystemValue>(report::SystemValue::Kind::PrintDateTime, RectMM{0, 7, 40, kLinha}, k8).format =
        kPrintedAt;
    report::Band& d = Listagem.body.detail;
    d.height = kLinha;
    double x = 0;
    for (int i = 0; i < Q_Detalhe.FieldCount(); ++i) {
        const db::Field& f = Q_Detalhe.Fields(i);
        // With weights 30, 11 and 16 the sum is 57, and the second column gets 266.7 * 11 / 57,
        // about 51.5 mm. The elements are drawn 1 mm narrower than this, which keeps a gap between
        // neighbours.
        const double w = kLargura * pesos[static_cast<std::size_t>(i)] / soma;
        const bool numero = f.DataType() == db::FieldType::Float || f.DataType() == db::FieldType::Integer;
        const Align a = numero ? Align::Right : Align::Left;
        h.Add<report::Label>(QString::fromStdString(f.DisplayLabel()), RectMM{x, 13, w - 1, kLinha}, k8Bold, a);
        // As the grid shows it.
        d.Add<report::DataField>(&Pipeline, f.FieldName(), RectMM{x, 0, w - 1, kLinha}, k8, a).format =
            f.DataType() == db::FieldType::DateTime ? std::string("dd/mm/yyyy") : f.DisplayFormat();
        x += w;
    }
    h.Add<report::Line>(RectMM{0, 17.5, kLargura, 0});
    report::Band& r = Listagem.body.summary;
    r.height = 8;
    r.Add<report::Line>(RectMM{0, 0.5, kLargura, 0});
    // The text is copied as it stands now, including the notice of a total that does not match.
    r.Add<report::Label>(L_Total->text(), RectMM{0, 1.5, kLargura, kLinha}, k8Bold);
}

void TF_DetalheBalanco::b_imprimeClick(QObject*)
{
    Listagem.deviceType = "Printer";
    Listagem.showPrintDialog = true;
    Listagem.Print();
    // Printing walks the same query the grid shows, so the cursor goes back to the top.
    Q_Detalhe.First();
}

void TF_DetalheBalanco::B_ExportarClick(QObject*)
{
    if (OnExportar)
        OnExportar(Q_Detalhe, Listagem, Q_Detalhe.FieldCount());
    Q_Detalhe.First();
}

TF_DetalheBalanco::~TF_DetalheBalanco()
{
    // The grid goes with the window's widgets, after the query: it must not
    // read the query on its way out.
    Q_Detalhe.AfterOpen = nullptr;
    DS_Detalhe->SetDataSet(nullptr);
}

std::optional<LinhaAberta> LinhaQueAbre(db::Query& query, bool relatorio, const std::string& grupo, int row)
{
    // Asked on every move of the mouse over the preview: straight to the row.
    if (row < 0 || !query.Active() || row >= query.RecordCount())
        return std::nullopt;
    // Rows count from 0 and record numbers from 1. The query is left standing on this record, and
    // the reads below depend on it.
    query.SetRecNo(row + 1);
    // An absent column and a null both read as empty text.
    auto texto = [&](const char* campo) {
        const db::Field* f = query.FindField(campo);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    // ORDEM 0 marks the line of receivables, inventory or payables; other values are a bank
    // account in the Relatorio query and an accounting account in the other two.
    const bool titulo = query.FieldByName("ORDEM").AsInteger() == 0;
    const char* valor = relatorio ? "VALOR_TOTAL" : "VALOR";
    LinhaAberta l;
    // A null figure counts as zero, so it matches rows that add up to zero.
    l.figura = query.FieldByName(valor).IsNull() ? 0.0 : query.FieldByName(valor).AsFloat();
    if (titulo) {
        l.detalhe = relatorio ? Detalhe::Receber : grupo == "ATIVO" ? Detalhe::Estoque : Detalhe::Pagar;
        l.texto = QString::fromStdString(texto("DESCRICAO"));
        return l;
    }
    if (relatorio) {
        l.detalhe = Detalhe::Bancos;
        l.numeroConta = texto("NUMERO_CONTA");
        l.descricaoConta = texto("DESCRICAO_CONTA");
        l.codigoBanco = query.FieldByName("CODIGO_BANCO").AsFloat();
        l.texto = QString::fromStdString(Trim(l.numeroConta + " " + l.descricaoConta + " - " + texto("NOME_BANCO")));
        return l;
    }
    l.detalhe = Detalhe::Conta;
    // Filled only for an accounting account; Abre sums a single side only when this is not empty.
    l.grupo = grupo;
    if (const std::string conta = texto("CONTA"); !conta.empty())
        l.conta = conta;
    l.texto = QString::fromStdString(Trim(texto("CONTA") + " " + texto("DESCRICAO_CONTA")));
    return l;
}

void TF_DetalheBalanco::Abre(const LinhaAberta& linha, const BalancoParametros& parametros)
{
    const Detalhe detalhe = linha.detalhe;
    const std::string& grupo = linha.grupo;
    const double figura = linha.figura;
    SetCaption(QStringLiteral("Balanço Patrimonial (Financeiro) - ") + linha.texto);
    // A bank account is found by number, description and bank code together; the other kinds need
    // at most the account, which is unset for rows booked to none.
    if (detalhe == Detalhe::Bancos)
        AbreDetalheBanco(Q_Detalhe, parametros, linha.numeroConta, linha.descricaoConta, linha.codigoBanco);
    else
        AbreDetalhe(Q_Detalhe, detalhe, parametros, linha.conta);
    // Summed as decimals, as the server sums the line.
    SaldoCorrente soma;
    const char* coluna = ColunaDoValor(detalhe);
    int linhas = 0;
    // An account's rows may come from both sides while the line printed one. With ATIVO rows of
    // 100 and 50 and a PASSIVO row of 30, an ATIVO line shows 3 rows and a total of 150.00: the
    // count takes in every row, the sum only the line's side.
    const bool umLado = !grupo.empty() && Q_Detalhe.FindField("GRUPO");
    for (Q_Detalhe.First(); !Q_Detalhe.Eof(); Q_Detalhe.Next(), ++linhas)
        if (const db::Field& f = Q_Detalhe.FieldByName(coluna);
            !f.IsNull() && (!umLado || Q_Detalhe.FieldByName("GRUPO").AsString() == grupo))
            soma.Soma(f.AsFloat());
    Q_Detalhe.First();
    DS_Detalhe->DataSetChanged();
    total_ = soma.Valor();
    // Within half a cent counts as equal, which absorbs binary rounding in the figure but still
    // catches a difference of 0.01.
    confere_ = std::fabs(total_ - figura) < 0.005;
    QString texto = (umLado ? QStringLiteral("%1 linha(s)    Total do lado da linha: %2")
                            : QStringLiteral("%1 linha(s)    Total: %2"))
                        .arg(linhas)
                        .arg(QString::fromStdString(FormatFloat("#,##0.00", total_)));
    if (!confere_)
        texto += QStringLiteral("    (o balanço mostrou %1: os dados mudaram desde a execução)")
                     .arg(QString::fromStdString(FormatFloat("#,##0.00", figura)));
    L_Total->setText(texto);
    // Comes after the caption and the footer are set, since the listing takes its heading from one
    // and its closing line from the other.
    montaListagem(windowTitle());
    B_Exportar->SetVisible(static_cast<bool>(OnExportar));
}

} // namespace korva::balanco
