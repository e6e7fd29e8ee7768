/*
 * Writes the balance sheet, its comparison with another date and the detail of one of its entries
 * to spreadsheets. Each of the three writers creates a workbook with one sheet, registers the
 * styles, puts the title and the run's parameters on top and then works downwards with a row
 * cursor, Folha. The cell methods stay on the current row until Pula is called, so a row can be
 * completed in several steps. Queries have to be open when they are handed over, and are read from
 * their first row. The optional checkpoint runs just before Save.
 */
#include "reports/balanco/BalancoXlsx.h"

#include "data/RotinasBanco.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumberText.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace korva::balanco {

namespace {

using xlsx::XlsxWorkbook;

// Columns of the sheet, counted from 0.
enum Coluna { cConta = 0, cDescricao = 1, cBanco = 2, cNomeBanco = 3, cValor = 4 };

xlsx::CellStyle estilo(const char* formato, bool negrito, double tamanho = 0, bool direita = false)
{
    xlsx::CellStyle s;
    s.numberFormat = formato;
    s.bold = negrito;
    s.fontSize = tamanho;
    s.alignRight = direita;
    return s;
}

// The cell styles, registered on the workbook passed in; the handles belong with that workbook, so
// each file builds its own set. Of the formats, "000" shows bank code 1 as 001, and "#,##0.00####"
// shows two to six decimals: 1.5 as 1.50, 1.234567 in full.
struct Estilos {
    explicit Estilos(XlsxWorkbook& wb)
        : titulo(wb.AddStyle(estilo("", true, 14))),
          rotulo(wb.AddStyle(estilo("", true))),
          secao(wb.AddStyle(estilo("", true, 12))),
          cabecalhoValor(wb.AddStyle(estilo("", true, 0, true))),
          dinheiro(wb.AddNumberFormat("#,##0.00")),
          total(wb.AddStyle(estilo("#,##0.00", true))),
          banco(wb.AddNumberFormat("000")),
          data(wb.AddNumberFormat("dd/mm/yyyy hh:mm")),
          dia(wb.AddNumberFormat("dd/mm/yyyy")),
          custo(wb.AddNumberFormat("#,##0.00####"))
    {
    }
    XlsxWorkbook::Style titulo, rotulo, secao, cabecalhoValor, dinheiro, total, banco, data, dia, custo;
};

// "A".."Z", "AA".. for a column counted from 0.
std::string letraDaColuna(int col)
{
    std::string letras;
    // There is no letter for zero, hence the n - 1 in both places. Column 27 starts with n = 28,
    // which gives B and leaves 27 / 26 = 1, which gives A: "AB". Column 25 gives Z and stops, as
    // 25 / 26 is 0.
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letras;
}

// Writes one sheet row after another.
class Folha {
public:
    Folha(XlsxWorkbook& wb, int sheet) : wb_(wb), sheet_(sheet) {}
    int Linha() const { return row_; }
    void Pula(int linhas = 1) { row_ += linhas; }
    void Texto(int col, const std::string& text, XlsxWorkbook::Style s = XlsxWorkbook::kDefault)
    {
        wb_.WriteText(sheet_, row_, col, text, s);
    }
    // A null amount stays an empty cell: no figure is invented. The cell
    // holds the number the report shows and the text output writes, not
    // the noise of the sums below its 15th digit.
    void Numero(int col, const db::Field& f, XlsxWorkbook::Style s)
    {
        if (!f.IsNull())
            wb_.WriteNumber(sheet_, row_, col, Round15(f.AsFloat()), s);
    }
    // For figures worked out here, such as running balances. They are rounded like the fields: 0.1
    // + 0.2, held as 0.30000000000000004, goes out as 0.3.
    void Numero(int col, double v, XlsxWorkbook::Style s) { wb_.WriteNumber(sheet_, row_, col, Round15(v), s); }
    void Data(int col, TDateTime v, XlsxWorkbook::Style s) { wb_.WriteDateTime(sheet_, row_, col, v, s); }
    // What the formula gives goes with it, for the viewers that do not calculate.
    void Formula(int col, const std::string& formula, double resultado, XlsxWorkbook::Style s)
    {
        wb_.WriteFormula(sheet_, row_, col, formula, Round15(resultado), s);
    }
    void Formula(int col, const std::string& formula, const std::string& resultado, XlsxWorkbook::Style s)
    {
        wb_.WriteFormula(sheet_, row_, col, formula, resultado, s);
    }
    // The reference of a cell of the current row ("D7").
    std::string Celula(int col) const { return letraDaColuna(col) + std::to_string(row_ + 1); }

private:
    XlsxWorkbook& wb_;
    int sheet_;
    // Counted from 0, as the workbook's calls take it; references in formulas count from 1, hence
    // the + 1 in Celula.
    int row_ = 0;
};

void cabecalhoColunas(Folha& f, const Estilos& e, bool comBanco)
{
    f.Texto(cConta, "Conta", e.rotulo);
    f.Texto(cDescricao, "Descrição", e.rotulo);
    if (comBanco) {
        f.Texto(cBanco, "Banco", e.rotulo);
        f.Texto(cNomeBanco, "Nome do Banco", e.rotulo);
    }
    f.Texto(cValor, "Valor", e.cabecalhoValor);
    f.Pula();
}

// A heading row (ORDEM 0) carries its text in DESCRICAO and is set in bold;
// a detail row carries an account code and its description.
void linhaConta(Folha& f, const Estilos& e, db::Query& q, const char* conta, const char* valor)
{
    // The cursor is not moved here, because the assets loop still adds the bank cells to the same
    // row. The column names are passed in since the assets query has NUMERO_CONTA and VALOR_TOTAL
    // where the other two have CONTA and VALOR.
    const bool titulo = q.FieldByName("ORDEM").AsInteger() == 0;
    if (titulo) {
        f.Texto(cDescricao, q.FieldByName("DESCRICAO").AsString(), e.rotulo);
        f.Numero(cValor, q.FieldByName(valor), e.total);
    } else {
        f.Texto(cConta, q.FieldByName(conta).AsString());
        f.Texto(cDescricao, q.FieldByName("DESCRICAO_CONTA").AsString());
        f.Numero(cValor, q.FieldByName(valor), e.dinheiro);
    }
}

// Totals travel on every row; the first row's are the section's.
void total(Folha& f, const Estilos& e, db::Query& q, const std::string& rotulo, const char* campo)
{
    f.Texto(cDescricao, rotulo, e.rotulo);
    // First brings the query back from the end, where the caller's loop left it, so a total has to
    // be written after that loop. An empty query gives the caption without a figure.
    if (!q.IsEmpty()) {
        q.First();
        f.Numero(cValor, q.FieldByName(campo), e.total);
    }
    f.Pula();
}

using Parametros = std::vector<std::pair<std::string, std::string>>;

// A list rather than a map, because its order is the order on the sheet. The comparison searches
// for the caption "Data Base:" to insert a line after it, so that text has to be the same in both
// places.
Parametros parametrosDe(const BalancoCabecalho& cab, const std::string& usuario)
{
    return {
        {"Empresa Local:", cab.empresaLocal.toStdString()},
        {"Empresa:", cab.empresa.toStdString()},
        {"Período:", cab.periodo.toStdString()},
        {"Data Base:", cab.dataBase.toStdString()},
        {"Almoxarifado:", cab.almoxarifado.toStdString()},
        {"Ocultar Contas com Saldo Zero:", cab.ocultarSaldoZero ? "Sim" : "Não"},
        {"Usuário:", usuario},
    };
}

// The title, the run's parameters and the time of issue on top of a sheet.
// The first column also carries the parameters' captions, which the value
// beside them would otherwise cut on screen and on paper: it is made as wide
// as the longest one in bold (a bold character about 1.1 units), or as
// larguraMinima.
void abertura(XlsxWorkbook& wb, int sheet, Folha& f, const Estilos& e, const std::string& titulo,
              const Parametros& parametros, double larguraMinima)
{
    // Measured as a QString because a std::string would count bytes: "Período:" has 8 characters
    // but 9 bytes in UTF-8. The longest caption, "Ocultar Contas com Saldo Zero:", has 30, so the
    // width is 33 + 1 = 34 where the minimum is 14.
    qsizetype rotuloMaisLongo = 0;
    for (const auto& p : parametros)
        rotuloMaisLongo = std::max(rotuloMaisLongo, QString::fromStdString(p.first).size());
    wb.SetColumnWidth(sheet, 0, std::max(larguraMinima, std::ceil(static_cast<double>(rotuloMaisLongo) * 1.1) + 1));

    f.Texto(0, titulo, e.titulo);
    // Two steps leave a blank row. With the balance sheet's seven parameters the title is in row
    // 1, the parameters in rows 3 to 9 and the time of issue in row 10, and the body starts in row
    // 12.
    f.Pula(2);
    for (const auto& [rotulo, valor] : parametros) {
        f.Texto(0, rotulo, e.rotulo);
        f.Texto(1, valor);
        f.Pula();
    }
    f.Texto(0, "Emissão:", e.rotulo);
    f.Data(1, Now(), e.data);
    f.Pula(2);
}

} // namespace

// The chain of TBalancoQueries must have run to its end first: the figures, totals included, are
// taken from its queries and none is added up here.
void GravaBalancoXlsx(TBalancoQueries& queries, const std::string& caminho, const BalancoCabecalho& cab,
                      const std::string& usuario, const std::function<void()>& checkpoint)
{
    XlsxWorkbook wb(caminho);
    const int sheet = wb.AddSheet("Balanço Patrimonial");
    wb.SetPrintFitToWidth(sheet, false);
    wb.SetColumnWidth(sheet, cDescricao, 48);
    wb.SetColumnWidth(sheet, cBanco, 8);
    wb.SetColumnWidth(sheet, cNomeBanco, 28);
    wb.SetColumnWidth(sheet, cValor, 18);
    const Estilos e(wb);
    Folha f(wb, sheet);
    abertura(wb, sheet, f, e, "Balanço Patrimonial (Financeiro)", parametrosDe(cab, usuario), 14);

    // Assets: receivables and bank accounts.
    db::Query& ativo = queries.Qr_Relatorio;
    f.Texto(cConta, "ATIVO", e.secao);
    f.Pula();
    cabecalhoColunas(f, e, true);
    for (ativo.First(); !ativo.Eof(); ativo.Next()) {
        linhaConta(f, e, ativo, "NUMERO_CONTA", "VALOR_TOTAL");
        if (ativo.FieldByName("ORDEM").AsInteger() != 0) {
            const db::Field& banco = ativo.FieldByName("CODIGO_BANCO");
            f.Numero(cBanco, banco, e.banco);
            f.Texto(cNomeBanco, ativo.FieldByName("NOME_BANCO").AsString());
        }
        f.Pula();
    }
    // Inventory and receivables by account, closed by the assets' total.
    db::Query& estoque = queries.Qr_Estoque;
    // These rows go on under the assets' column headings. TOTAL_GERAL_ATIVO already includes the
    // total of the assets query, so the one figure below closes both lists.
    for (estoque.First(); !estoque.Eof(); estoque.Next()) {
        linhaConta(f, e, estoque, "CONTA", "VALOR");
        f.Pula();
    }
    total(f, e, estoque, "TOTAL DO ATIVO", "TOTAL_GERAL_ATIVO");
    f.Pula();

    // Liabilities and the results.
    db::Query& passivo = queries.Qr_Passivo;
    f.Texto(cConta, "PASSIVO", e.secao);
    f.Pula();
    cabecalhoColunas(f, e, false);
    for (passivo.First(); !passivo.Eof(); passivo.Next()) {
        linhaConta(f, e, passivo, "CONTA", "VALOR");
        f.Pula();
    }
    total(f, e, passivo, "TOTAL DO PASSIVO", "TOTAL_PASSIVO");
    f.Pula();
    // This figure keeps its sign while the next is its absolute value: -120 here stands over 120
    // there.
    total(f, e, passivo, "PREJUÍZO ACUMULADO NO PERÍODO", "PREJUIZO_ACUMULADO");
    total(f, e, passivo, "Diferença de Balanço", "DIFERENCA_BALANCO");

    // The caller's last chance to stop. The callback returns nothing, so only an exception from it
    // keeps Save from being reached; the same goes for the other two writers.
    if (checkpoint)
        checkpoint();
    wb.Save();
}

// Receives lines already compared and lays them out. They have to arrive grouped: a section
// heading is written whenever `grupo` differs from the line before, so a group split in two would
// be headed twice.
void GravaComparacaoXlsx(const std::vector<LinhaComparada>& linhas, const std::string& caminho,
                         const BalancoCabecalho& cab, const QString& dataComparada, const std::string& usuario,
                         const std::function<void()>& checkpoint)
{
    enum { kConta = 0, kDescricao, kBanco, kValor, kComparado, kVariacao, kPercentual };
    XlsxWorkbook wb(caminho);
    const int sheet = wb.AddSheet("Comparação");
    wb.SetPrintFitToWidth(sheet, true);
    wb.SetColumnWidth(sheet, kDescricao, 44);
    wb.SetColumnWidth(sheet, kBanco, 24);
    for (int c : {kValor, kComparado, kVariacao})
        wb.SetColumnWidth(sheet, c, 18);
    wb.SetColumnWidth(sheet, kPercentual, 12);
    const Estilos e(wb);
    Folha f(wb, sheet);

    Parametros parametros = parametrosDe(cab, usuario);
    const auto base = std::find_if(parametros.begin(), parametros.end(),
                                   [](const auto& p) { return p.first == "Data Base:"; });
    parametros.insert(base + 1, {"Comparado com:", dataComparada.toStdString()});
    abertura(wb, sheet, f, e, "Balanço Patrimonial (Financeiro) - Comparação", parametros, 14);

    std::string grupo;
    for (const LinhaComparada& l : linhas) {
        if (l.linha.grupo != grupo) {
            if (!grupo.empty())
                f.Pula();
            grupo = l.linha.grupo;
            f.Texto(kConta, grupo, e.secao);
            f.Pula();
            f.Texto(kConta, "Conta", e.rotulo);
            f.Texto(kDescricao, "Descrição", e.rotulo);
            f.Texto(kBanco, "Banco", e.rotulo);
            f.Texto(kValor, "Em " + cab.dataBase.toStdString(), e.cabecalhoValor);
            f.Texto(kComparado, "Em " + dataComparada.toStdString(), e.cabecalhoValor);
            f.Texto(kVariacao, "Variação", e.cabecalhoValor);
            f.Texto(kPercentual, "Variação %", e.cabecalhoValor);
            f.Pula();
        }
        const XlsxWorkbook::Style valor = l.linha.destaque ? e.total : e.dinheiro;
        f.Texto(kConta, l.linha.conta);
        f.Texto(kDescricao, l.linha.descricao, l.linha.destaque ? e.rotulo : XlsxWorkbook::kDefault);
        f.Texto(kBanco, l.linha.banco);
        f.Numero(kValor, l.linha.valor, valor);
        f.Numero(kComparado, l.comparado, valor);
        // Formulas over the two figures, so that an edited figure moves its
        // variation; the percent is the variation over the earlier figure's
        // size, blank where that is zero, as the text output gives it.
        const std::string depois = f.Celula(kValor), antes = f.Celula(kComparado), variacao = f.Celula(kVariacao);
        // On row 20, with 150 against an earlier 120, this is =D20-E20 giving 30, and the percent
        // is =IF(E20=0,"",F20/ABS(E20)*100) giving 25. Dividing by the absolute value keeps the
        // direction of the change: from -120 to -90 is also 30 and 25. The formula multiplies by
        // 100 because the cell has an ordinary number format, not a percent one.
        f.Formula(kVariacao, "=" + depois + "-" + antes, l.variacao, valor);
        const std::string percentual = "=IF(" + antes + "=0,\"\"," + variacao + "/ABS(" + antes + ")*100)";
        if (l.percentual)
            f.Formula(kPercentual, percentual, *l.percentual, valor);
        else
            f.Formula(kPercentual, percentual, std::string(), valor);
        f.Pula();
    }

    if (checkpoint)
        checkpoint();
    wb.Save();
}

namespace {

std::string tituloDoDetalhe(Detalhe detalhe, const std::optional<std::string>& conta)
{
    switch (detalhe) {
    case Detalhe::Receber:
        return "CONTAS A RECEBER";
    case Detalhe::Pagar:
        return "CONTAS A PAGAR";
    case Detalhe::Estoque:
        return "ESTOQUE";
    case Detalhe::Bancos:
        return "Contas bancárias";
    case Detalhe::Conta:
        break;
    }
    // Reached for Detalhe::Conta: a missing or empty code stands for the entries that have no
    // account.
    return conta && !conta->empty() ? "Conta " + *conta : std::string("Títulos sem conta contábil");
}

bool ehTexto(const std::string& coluna)
{
    return coluna == "ESPECIE" || coluna == "NOME_ALMOXARIFADO" || coluna == "DESCRICAO" || coluna == "DESCRICAO_CONTA"
           || coluna == "NOME_BANCO" || coluna == "HISTORICO";
}

} // namespace

// Writes the columns the query returns in field order, so field i is sheet column i, and for bank
// accounts adds a SALDO column worked out here. The query needs at least one column, and the one
// ColunaDoValor names must be among them.
void GravaDetalheXlsx(db::Query& q, Detalhe detalhe, const std::optional<std::string>& conta,
                      const std::string& caminho, const BalancoCabecalho& cab, const std::string& usuario,
                      const std::function<void()>& checkpoint)
{
    XlsxWorkbook wb(caminho);
    const int sheet = wb.AddSheet("Detalhe");
    wb.SetPrintFitToWidth(sheet, true);
    const Estilos e(wb);
    Folha f(wb, sheet);

    // The text output's columns: the statement's, and the bank rows' running balance.
    const bool saldoCorrente = detalhe == Detalhe::Bancos;
    std::vector<std::string> colunas;
    for (int i = 0; i < q.FieldCount(); ++i)
        colunas.push_back(q.Fields(i).FieldName());
    if (saldoCorrente)
        colunas.push_back("SALDO");
    const std::string colunaDoValor = ColunaDoValor(detalhe);
    const int valor = static_cast<int>(std::find(colunas.begin(), colunas.end(), colunaDoValor) - colunas.begin());
    // Column 0 is left to abertura, which also fits the parameter captions into it. A name needs
    // 1.1 units a letter plus 2: a 12-letter one takes 15.2, more than the 12 of a plain column
    // but less than the 30 of a text column.
    for (std::size_t c = 1; c < colunas.size(); ++c)
        wb.SetColumnWidth(sheet, static_cast<int>(c),
                          std::max(ehTexto(colunas[c]) ? 30.0 : ColunaDeValor(colunas[c]) ? 16.0 : 12.0,
                                   static_cast<double>(colunas[c].size()) * 1.1 + 2));
    abertura(wb, sheet, f, e, "Balanço Patrimonial (Financeiro) - Detalhe: " + tituloDoDetalhe(detalhe, conta),
             parametrosDe(cab, usuario), std::max(14.0, static_cast<double>(colunas[0].size()) * 1.1 + 2));

    for (std::size_t c = 0; c < colunas.size(); ++c)
        f.Texto(static_cast<int>(c), colunas[c], ehTexto(colunas[c]) ? e.rotulo : e.cabecalhoValor);
    f.Pula();

    // The rows of each side of an account come together (the statement
    // orders by GRUPO), so each side's total is the sum of one range.
    struct Faixa {
        // Sheet rows counted from 0, both ends included; -1 marks a range without rows.
        int primeira = -1, ultima = -1;
        SaldoCorrente soma;
    };
    std::vector<std::pair<std::string, Faixa>> faixas;
    std::string contaCorrente;
    SaldoCorrente saldo;
    for (q.First(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i) {
            const db::Field& campo = q.Fields(i);
            if (campo.IsNull())
                continue;
            switch (campo.DataType()) {
            case db::FieldType::Float:
            case db::FieldType::Integer:
                f.Numero(i, campo.AsFloat(),
                         ColunaDeValor(colunas[static_cast<std::size_t>(i)]) ? e.dinheiro
                         : colunas[static_cast<std::size_t>(i)] == "CUSTO_MEDIO" ? e.custo
                         : colunas[static_cast<std::size_t>(i)] == "CODIGO_BANCO" ? e.banco
                                                                                   : XlsxWorkbook::kDefault);
                break;
            case db::FieldType::DateTime:
                f.Data(i, campo.AsDateTime(), e.dia);
                break;
            default:
                f.Texto(i, campo.AsString());
            }
        }
        const db::Field& campoValor = q.FieldByName(colunaDoValor);
        // A NULL amount adds nothing, in line with SUM, which skips the empty cell it leaves on
        // the sheet.
        const double v = campoValor.IsNull() ? 0.0 : campoValor.AsFloat();
        if (saldoCorrente) {
            const std::string esta = q.FieldByName("CONTA_CORRENTE").AsString();
            // The balance starts again from zero at each change of account, which relies on an
            // account's rows coming together. Amounts of 100 and -30 show 100 and 70; a 50 for the
            // next account shows 50, not 120.
            if (esta != contaCorrente)
                saldo = {};
            contaCorrente = esta;
            f.Numero(q.FieldCount(), saldo.Soma(v), e.dinheiro);
        }
        // Only the detail of an account is split by GRUPO. Otherwise the side stays empty, so the
        // rows form a single range and its caption is plain TOTAL.
        const std::string lado = detalhe == Detalhe::Conta ? q.FieldByName("GRUPO").AsString() : std::string();
        if (faixas.empty() || faixas.back().first != lado)
            faixas.push_back({lado, Faixa{f.Linha(), f.Linha(), {}}});
        faixas.back().second.ultima = f.Linha();
        faixas.back().second.soma.Soma(v);
        f.Pula();
    }

    // The totals: formulas over the value column, with the figure they give.
    if (faixas.empty())
        faixas.push_back({std::string(), Faixa{}});
    for (const auto& [lado, faixa] : faixas) {
        f.Texto(0, lado.empty() ? "TOTAL" : "TOTAL " + lado, e.rotulo);
        if (faixa.primeira < 0) {
            f.Numero(valor, 0.0, e.total);
        } else {
            const std::string coluna = letraDaColuna(valor);
            // The range counts rows from 0 and the reference from 1: value column 4 with rows 15
            // to 20 gives =SUM(E16:E21).
            f.Formula(valor,
                      "=SUM(" + coluna + std::to_string(faixa.primeira + 1) + ":" + coluna
                          + std::to_string(faixa.ultima + 1) + ")",
                      faixa.soma.Valor(), e.total);
        }
        f.Pula();
    }

    if (checkpoint)
        checkpoint();
    wb.Save();
}

} // namespace korva::balanco
