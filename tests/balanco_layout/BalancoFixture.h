/*
 * Fills a database with one small company and runs the balance sheet queries over it for the
 * tests. The constructor inserts the rows through fx and sets params, so the data is in place
 * before a derived class builds its own members. A test that changes rows does so before Open,
 * which hands params to the queries and opens them. Header supplies the caption texts for the same
 * run, and PdfPages counts the pages of a written PDF.
 */
#pragma once
// A small company with known figures for the printed balance sheet:
//   assets      receivables 500,00; "Conta Garantida" (bank 001) -300,00;
//               "Conta Movimento" (bank 341, 1234-5) 850,00 -> grand total 1.050,00
//   inventory   stock 86,244996 (10 at 8,6244996: just under a half cent,
//               prints 86,24); receivables booked to 1.1.01 "Clientes Diversos"
//               120,00 -> assets total 1.256,244996, prints 1.256,24
//   liabilities payables 1.500,00; 2.1.01 "Fornecedores Nacionais" 300,00
//               -> 1.800,00, result -543,76, difference 543,76
// Issue period 01/01/2024 to 30/06/2024, base date 30/06/2024, company 1,
// warehouse 1.
#include "data/RotinasBanco.h"
#include "platform/core/SysUtils.h"
#include "reports/balanco/BalancoLayout.h"
#include "reports/balanco/BalancoQueries.h"
#include "tests/support/PdfText.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/TestImages.h"

#include <QImage>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace korva::test {

class BalancoFixture : public ::testing::Test {
protected:
    ModuleFixture fx;
    balanco::BalancoParametros params;

    BalancoFixture()
    {
        params.codigoEmpresa = 1;
        // Zero stands for all local companies, printed as " <Todas>". The titles below carry local
        // company 4, so they count because nothing is narrowed here.
        params.codigoEmpresaLocal = 0;
        params.dataInicial = *TryStrToDate("01/01/2024");
        params.dataFinal = *TryStrToDate("30/06/2024");
        params.dataBase = *TryStrToDate("30/06/2024");
        for (auto [code, name] : {std::pair{1, "Matriz Comércio Ltda"}, {2, "Filial Norte"}, {3, "Sem Acesso SA"},
                                  {4, "Loja Centro"}})
            fx.Exec("insert into korva_fis.empresa (codigo_empresa, razao_social) values (:c, :r)",
                    {{"C", Variant(code)}, {"R", Variant(name)}});
        fx.Exec("insert into korva_fin.banco (codigo_banco, nome) values (1, 'Banco do Brasil')");
        fx.Exec("insert into korva_fin.banco (codigo_banco, nome) values (341, 'Itaú Unibanco')");
        fx.Exec("insert into korva_fin.agencia (sequencial_agencia, codigo_banco, nome) values (1, 1, 'Centro')");
        fx.Exec("insert into korva_fin.agencia (sequencial_agencia, codigo_banco, nome) values (2, 341, 'Paulista')");
        BankAccount(1, 2, "1234", "5", "Conta Movimento", 1000);
        // Opening 1000 less debit 200 plus credit 50 gives 850,00. The movement is dated on the
        // base date itself, so the figure also shows that this day is included.
        fx.Exec("insert into korva_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito, valor_credito)"
                " values (1, to_date('30/06/2024', 'DD/MM/YYYY'), 200, 50)");
        // With an empty digit the account prints as "999", without the dash of "1234-5".
        BankAccount(2, 1, "999", "", "Conta Garantida", -300);

        fx.Exec("insert into korva_fin.especie_titulo (sequencial_especie_titulo, descricao) values (1, 'Duplicata')");
        Receivable(1, "F", 0, 500);
        fx.Exec("insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao) values (1, '1.1.01', 'Clientes Diversos')");
        fx.Exec("insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao) values (2, '2.1.01', 'Fornecedores Nacionais')");
        fx.Exec("insert into korva_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) values (1, 'Ativo', 'A')");
        fx.Exec("insert into korva_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) values (2, 'Passivo', 'P')");
        // An empenho leads from a title to its ledger account: receivable 2 names empenho 1, which
        // names account 1, printed as 1.1.01.
        fx.Exec("insert into korva_ger.empenho (codigo_empenho, codigo_grupo_empenho, codigo_conta_contabil, descricao) values (1, 1, 1, 'E1')");
        fx.Exec("insert into korva_ger.empenho (codigo_empenho, codigo_grupo_empenho, codigo_conta_contabil, descricao) values (2, 2, 2, 'E2')");
        Receivable(2, "D", 1, 120);

        fx.Exec("insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, ativo) values (1, 1, 'Central', 1)");
        fx.Exec("insert into korva_mat.familia (codigo_familia, descricao) values (1, 'Geral')");
        fx.Exec("insert into korva_mat.grupo (codigo_familia, codigo_grupo, descricao) values (1, 1, 'Geral')");
        fx.Exec("insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, descricao, aplicacao_direta)"
                " values (1, 1, 1, 'Parafuso', 0)");
        fx.Exec("insert into korva_mat.estoque (codigo_almoxarifado, codigo_material) values (1, 1)");
        fx.Exec("insert into korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade)"
                " values (1, 1, to_date('01/02/2024', 'DD/MM/YYYY'), 10)");
        // Rounding this cost to four decimals too early would give 10 x 8,6245 = 86,245 and print
        // 86,25 instead of 86,24.
        fx.Exec("insert into korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio)"
                " values (1, 1, to_date('01/01/2024', 'DD/MM/YYYY'), 8.6244996)");

        Payable(1, "M", 1500);
        Payable(2, "D", 300);
        // Payable() sets no empenho, so the booking to 2.1.01 is this separate row, for the
        // title's full 300. Payable 1 has none and prints under CONTAS A PAGAR.
        fx.Exec("insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (2, 2, 300)");
    }

    // The agencia argument is the key of the branch row, not a bank code: 2 reaches bank 341
    // through its branch. Keys 1 and 2 of seq are taken by the constructor.
    void BankAccount(int seq, int agencia, const std::string& numero, const std::string& digito, const std::string& nome,
                     double saldoInicial)
    {
        fx.Exec("insert into korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, codigo_empresa,"
                " numero_conta, digito, nome, ativa, incide_fluxo, saldo_inicial)"
                " values (:s, :a, 1, :n, :d, :nome, 'S', 1, :saldo)",
                {{"S", Variant(seq)}, {"A", Variant(agencia)}, {"N", Variant(numero)}, {"D", Variant(digito)},
                 {"NOME", Variant(nome)}, {"SALDO", Variant(saldoInicial)}});
    }
    // An empenho of 0 is stored as null. Issue on 10/03/2024 and due date 30/12/2024 place the
    // title inside the period and not yet due on the base date.
    void Receivable(int seq, const char* origem, int empenho, double valor)
    {
        fx.Exec("insert into korva_fin.titulo_receber (sequencial_titulo_receber, sequencial_especie_titulo,"
                " codigo_empresa, codigo_empresa_local, origem, codigo_empenho, data_emissao, data_vencimento, valor_titulo)"
                " values (:s, 1, 1, 4, :o, :e, to_date('10/03/2024', 'DD/MM/YYYY'), to_date('30/12/2024', 'DD/MM/YYYY'), :v)",
                {{"S", Variant(seq)}, {"O", Variant(origem)}, {"E", empenho ? Variant(empenho) : Variant::Null()},
                 {"V", Variant(valor)}});
    }
    void Payable(int seq, const char* origem, double valor)
    {
        fx.Exec("insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
                " origem, data_emissao, data_vencimento, valor_titulo)"
                " values (:s, 1, 4, :o, to_date('05/04/2024', 'DD/MM/YYYY'), to_date('30/12/2024', 'DD/MM/YYYY'), :v)",
                {{"S", Variant(seq)}, {"O", Variant(origem)}, {"V", Variant(valor)}});
    }
    // Only an overdrawn account is left: with zero balances hidden no assets row remains.
    void LeaveNothingPositive()
    {
        fx.Exec("delete korva_fin.titulo_receber where origem = 'F'");
        fx.Exec("delete korva_fin.conta_corrente where sequencial_conta_corrente = 1");
    }
    void SetLogo(const QColor& color)
    {
        fx.Exec("update korva_fis.empresa set logotipo = :l where codigo_empresa = 1",
                {{"L", Variant::FromBlob(PngLogo(8, 4, color))}});
    }

    // The window's run: the warehouses in the keyed list, then the three queries.
    void Open(balanco::TBalancoQueries& queries, bool ocultar)
    {
        params.ocultarSaldoZero = ocultar;
        // Clearing first keeps the list at one warehouse when a test calls Open several times. The
        // leading 1 in both calls is the list's key; Variant(1) is the warehouse.
        data::LimpaClausulaIn(1);
        data::InsereClausulaIn(1, Variant(1));
        // The callback reads params through this fixture, so the flag above is set before Abre and
        // the queries must not call it once the fixture is gone.
        queries.Parametros = [this] { return params; };
        queries.Abre();
    }

    // The texts are fixed, not derived from params: a test that changes the dates or the company
    // needs its own header. Pass the same flag as to Open, or the tick box and the rows disagree.
    static balanco::BalancoCabecalho Header(bool ocultar)
    {
        return balanco::BalancoCabecalho{" <Todas>", "( 01) Matriz Comércio Ltda", "01/01/2024 a 30/06/2024", "30/06/2024",
                                         "1", ocultar};
    }
};

inline int PdfPages(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(60000);
    // Takes the number after the label, so "Pages:   2" gives 2. If pdfinfo cannot start, there is
    // no output to match and the result is -1, which equals no expected count.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace korva::test
