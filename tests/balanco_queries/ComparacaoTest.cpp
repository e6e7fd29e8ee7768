// Two runs set side by side: lines matched by what the report prints of them,
// a line of one date only shows zero at the other, totals stay last, and the
// variations are the decimal ones.
#include "reports/balanco/BalancoComparacao.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korva::balanco {
namespace {

using enum ParteBalanco;

LinhaBalanco L(ParteBalanco parte, const char* conta, const char* descricao, double valor, const char* banco = "")
{
    return LinhaBalanco{parte, parte <= TotalAtivo ? "ATIVO" : "PASSIVO", conta, descricao, banco, valor};
}

TEST(Comparacao, LinesMatchedByTheirTextsAndTotalsLast)
{
    const std::vector<LinhaBalanco> atual = {
        L(Receber, "", "CONTAS A RECEBER", 5748098.45),
        L(Bancos, "59891-9", "Aplicação 11", 42957.3, "Bradesco"),
        L(Estoque, "", "ESTOQUE", 100),
        L(Estoque, "1.1.16", "Clientes 16", 50),
        L(TotalAtivo, "", "TOTAL DO ATIVO", 5791205.75),
        L(Pagar, "", "CONTAS A PAGAR", -20),
        L(TotalPassivo, "", "TOTAL DO PASSIVO", -20),
        L(TotalPassivo, "", "PREJUÍZO ACUMULADO NO PERÍODO", 5791225.75),
        L(TotalPassivo, "", "Diferença de Balanço", 5791225.75),
    };
    const std::vector<LinhaBalanco> anterior = {
        L(Receber, "", "CONTAS A RECEBER", 6405941.68),
        L(Bancos, "59891-9", "Aplicação 11", 38099.38, "Bradesco"),
        L(Estoque, "", "ESTOQUE", 0),
        L(Estoque, "2.4.35", "Adiantamentos 35", 7700.14), // gone by the later date
        L(TotalAtivo, "", "TOTAL DO ATIVO", 6451741.2),
        L(Pagar, "", "CONTAS A PAGAR", 10),
        L(Pagar, "2.2.25", "Fornecedores 25", 6241.78),
        L(TotalPassivo, "", "TOTAL DO PASSIVO", 6251.78),
        L(TotalPassivo, "", "PREJUÍZO ACUMULADO NO PERÍODO", 6445489.42),
        L(TotalPassivo, "", "Diferença de Balanço", 6445489.42),
    };
    struct Esperada {
        const char* descricao;
        double valor, comparado, variacao;
        double percentual; // NAN: blank
    };
    const Esperada esperadas[] = {
        {"CONTAS A RECEBER", 5748098.45, 6405941.68, -657843.23, -657843.23 / 6405941.68 * 100},
        {"Aplicação 11", 42957.3, 38099.38, 4857.92, 4857.92 / 38099.38 * 100},
        {"ESTOQUE", 100, 0, 100, NAN},
        {"Clientes 16", 50, 0, 50, NAN},
        {"Adiantamentos 35", 0, 7700.14, -7700.14, -100},
        {"TOTAL DO ATIVO", 5791205.75, 6451741.2, -660535.45, -660535.45 / 6451741.2 * 100},
        {"CONTAS A PAGAR", -20, 10, -30, -300},
        {"Fornecedores 25", 0, 6241.78, -6241.78, -100},
        {"TOTAL DO PASSIVO", -20, 6251.78, -6271.78, -6271.78 / 6251.78 * 100},
        {"PREJUÍZO ACUMULADO NO PERÍODO", 5791225.75, 6445489.42, -654263.67, -654263.67 / 6445489.42 * 100},
        {"Diferença de Balanço", 5791225.75, 6445489.42, -654263.67, -654263.67 / 6445489.42 * 100},
    };
    const std::vector<LinhaComparada> linhas = ComparaBalancos(atual, anterior);
    ASSERT_EQ(linhas.size(), std::size(esperadas));
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Esperada& e = esperadas[i];
        const LinhaComparada& l = linhas[i];
        EXPECT_EQ(l.linha.descricao, e.descricao) << i;
        EXPECT_EQ(l.linha.valor, e.valor) << e.descricao;
        EXPECT_EQ(l.comparado, e.comparado) << e.descricao;
        EXPECT_EQ(l.variacao, e.variacao) << e.descricao; // the decimal difference, to the bit
        if (std::isnan(e.percentual))
            EXPECT_FALSE(l.percentual.has_value()) << e.descricao;
        else
            EXPECT_NEAR(l.percentual.value_or(NAN), e.percentual, 1e-9) << e.descricao;
    }
    EXPECT_EQ(linhas[4].linha.grupo, "ATIVO");
    EXPECT_EQ(linhas[4].linha.conta, "2.4.35");
}

TEST(Comparacao, TheEarlierPeriodMovesBackByTheSpanOfTheBaseDates)
{
    BalancoParametros p;
    p.codigoEmpresa = 2.0;
    p.dataInicial = TDateTime(46000);
    p.dataFinal = TDateTime(46030);
    p.dataBase = TDateTime(46035);
    p.ocultarSaldoZero = true;
    const BalancoParametros antes = ParametrosComparados(p, TDateTime(46005));
    EXPECT_EQ(antes.dataInicial.value, 45970);
    EXPECT_EQ(antes.dataFinal.value, 46000);
    EXPECT_EQ(antes.dataBase.value, 46005);
    EXPECT_EQ(antes.codigoEmpresa, 2.0);
    EXPECT_TRUE(antes.ocultarSaldoZero);
}

} // namespace
} // namespace korva::balanco
