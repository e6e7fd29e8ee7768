#include "reports/balanco/BalancoXlsx.h"

#include "data/RotinasBanco.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumberText.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <algorithm>
#include <cmath>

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

struct Estilos {
    explicit Estilos(XlsxWorkbook& wb)
        : titulo(wb.AddStyle(estilo("", true, 14))),
          rotulo(wb.AddStyle(estilo("", true))),
          secao(wb.AddStyle(estilo("", true, 12))),
          cabecalhoValor(wb.AddStyle(estilo("", true, 0, true))),
          dinheiro(wb.AddNumberFormat("#,##0.00")),
          total(wb.AddStyle(estilo("#,##0.00", true))),
          banco(wb.AddNumberFormat("000")),
          data(wb.AddNumberFormat("dd/mm/yyyy hh:mm"))
    {
    }
    XlsxWorkbook::Style titulo, rotulo, secao, cabecalhoValor, dinheiro, total, banco, data;
};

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
    void Data(int col, TDateTime v, XlsxWorkbook::Style s) { wb_.WriteDateTime(sheet_, row_, col, v, s); }

private:
    XlsxWorkbook& wb_;
    int sheet_;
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
    if (!q.IsEmpty()) {
        q.First();
        f.Numero(cValor, q.FieldByName(campo), e.total);
    }
    f.Pula();
}

} // namespace

void GravaBalancoXlsx(TBalancoQueries& queries, const std::string& caminho, const BalancoCabecalho& cab,
                      const std::string& usuario, const std::function<void()>& checkpoint)
{
    const std::pair<const char*, QString> parametros[] = {
        {"Empresa Local:", cab.empresaLocal}, {"Empresa:", cab.empresa},   {"Período:", cab.periodo},
        {"Data Base:", cab.dataBase},         {"Almoxarifado:", cab.almoxarifado},
        {"Ocultar Contas com Saldo Zero:", cab.ocultarSaldoZero ? QStringLiteral("Sim") : QStringLiteral("Não")},
        {"Usuário:", QString::fromStdString(usuario)},
    };
    // The account column also carries the header's captions, which the
    // value beside them would otherwise cut on screen and on paper: it is as
    // wide as the longest one in bold (a bold character about 1.1 units).
    qsizetype rotuloMaisLongo = 0;
    for (const auto& p : parametros)
        rotuloMaisLongo = std::max(rotuloMaisLongo, QString::fromUtf8(p.first).size());

    XlsxWorkbook wb(caminho);
    const int sheet = wb.AddSheet("Balanço Patrimonial");
    wb.SetPrintFitToWidth(sheet, false);
    wb.SetColumnWidth(sheet, cConta, std::max(14.0, std::ceil(static_cast<double>(rotuloMaisLongo) * 1.1) + 1));
    wb.SetColumnWidth(sheet, cDescricao, 48);
    wb.SetColumnWidth(sheet, cBanco, 8);
    wb.SetColumnWidth(sheet, cNomeBanco, 28);
    wb.SetColumnWidth(sheet, cValor, 18);
    const Estilos e(wb);
    Folha f(wb, sheet);

    f.Texto(cConta, "Balanço Patrimonial (Financeiro)", e.titulo);
    f.Pula(2);
    for (const auto& [rotulo, valor] : parametros) {
        f.Texto(cConta, rotulo, e.rotulo);
        f.Texto(cDescricao, valor.toStdString());
        f.Pula();
    }
    f.Texto(cConta, "Emissão:", e.rotulo);
    f.Data(cDescricao, Now(), e.data);
    f.Pula(2);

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
    total(f, e, passivo, "PREJUÍZO ACUMULADO NO PERÍODO", "PREJUIZO_ACUMULADO");
    total(f, e, passivo, "Diferença de Balanço", "DIFERENCA_BALANCO");

    if (checkpoint)
        checkpoint();
    wb.Save();
}

} // namespace korva::balanco
