// The three queries together: their columns in order, and the totals that
// the chaining step passes from one to the next.
#include <gtest/gtest.h>

#include "BancoDeTeste.h"

using namespace korva::teste;

namespace {

TEST(Encadeamento, ColunasNaOrdemDoContrato)
{
    const Balanco b = RodaCaso({}, {});
    EXPECT_EQ(b.relatorio.colunas, (std::vector<std::string>{"NUMERO_CONTA", "DESCRICAO", "DESCRICAO_CONTA", "DESCRICAO_CONTA_NUMERO_CONTA",
                                                              "CODIGO_BANCO", "NOME_BANCO", "VALOR_TOTAL", "SALDO_TOTAL_CONTA", "ORDEM",
                                                              "SALDO_TOTAL"}));
    EXPECT_EQ(b.estoque.colunas,
              (std::vector<std::string>{"DESCRICAO", "DESCRICAO_CONTA", "VALOR", "ORDEM", "TOTAL_ATIVO", "TOTAL_GERAL_ATIVO", "CONTA"}));
    EXPECT_EQ(b.passivo.colunas, (std::vector<std::string>{"DESCRICAO", "DESCRICAO_CONTA", "VALOR", "ORDEM", "TOTAL_PASSIVO",
                                                            "PREJUIZO_ACUMULADO", "DIFERENCA_BALANCO", "CONTA"}));
    using T = korva::db::FieldType;
    EXPECT_EQ(b.relatorio.tipos, (std::vector<T>{T::String, T::String, T::String, T::String, T::Float, T::String, T::Float, T::Float,
                                                 T::Float, T::Float}));
    EXPECT_EQ(b.estoque.tipos, (std::vector<T>{T::String, T::String, T::Float, T::Float, T::Float, T::Float, T::String}));
    EXPECT_EQ(b.passivo.tipos, (std::vector<T>{T::String, T::String, T::Float, T::Float, T::Float, T::Float, T::Float, T::String}));
}

// Receivables 100, accounts Alfa 50 and Beta -20 (grand total 130); stock 15;
// receivables booked to "Clientes" 7 (assets 152); payables 40 and 160
// booked to "Fornecedores" (liabilities 200).
Cenario Completo()
{
    Cenario c;
    c.receber = {{.seq = 1, .valor = 100}, {.seq = 2, .valor = 7, .origem = "D", .empenho = 1}};
    c.pagar = {{.seq = 1, .valor = 40}, {.seq = 2, .valor = 160, .origem = "T"}};
    c.custos = {{2, 2}};
    c.contas = {{.seq = 1, .nome = "Alfa", .saldoInicial = 50, .numero = "1"}, {.seq = 2, .nome = "Beta", .saldoInicial = -20, .numero = "2"}};
    c.materiais = {{10}};
    c.estoques = {{1, 10}};
    c.movimentos = {{1, 10, kDe, 3}};
    c.custosMateriais = {{10, 1, kDe, 5}};
    c.gruposEmpenho = {{1, "A"}, {2, "P"}};
    c.contasContabeis = {{1, "1.1", "Clientes"}, {2, "2.1", "Fornecedores"}};
    c.empenhos = {{1, 1, 1}, {2, 2, 2}};
    return c;
}

TEST(Encadeamento, TotaisPassadosEmTodaLinha)
{
    const Balanco b = RodaCaso(Completo(), {});
    EXPECT_EQ(b.relatorio.linhas, (std::vector<std::string>{LinhaReceber(100, 130), LinhaConta("1", "Alfa", 50, 30, 130),
                                                             LinhaConta("2", "Beta", -20, 30, 130)}));
    EXPECT_EQ(b.estoque.linhas, (std::vector<std::string>{LinhaEstoque(15, 130, 152), LinhaContaAtivo("Clientes", 7, 152, "1.1")}));
    EXPECT_EQ(b.passivo.linhas,
              (std::vector<std::string>{LinhaPagar(40, 200, 152), LinhaContaPassivo("Fornecedores", 160, 200, 152, "2.1")}));
}

// The overdrawn account is hidden but its balance still reaches the assets.
TEST(Encadeamento, OcultarMantemContaNegativaNoTotalPassado)
{
    Execucao e;
    e.ocultarSaldoZero = true;
    const Balanco b = RodaCaso(Completo(), e);
    EXPECT_EQ(b.relatorio.linhas, (std::vector<std::string>{LinhaReceber(100, 130), LinhaConta("1", "Alfa", 50, 30, 130)}));
    EXPECT_EQ(b.estoque.linhas, (std::vector<std::string>{LinhaEstoque(15, 130, 152), LinhaContaAtivo("Clientes", 7, 152, "1.1")}));
    EXPECT_EQ(b.passivo.linhas.front(), LinhaPagar(40, 200, 152));
}

// With every assets row hidden there is no row to read the grand total from:
// 0 is passed on, and the assets are stock plus booked receivables alone.
TEST(Encadeamento, TudoOcultoPassaZero)
{
    Cenario c = Completo();
    c.receber = {{.seq = 1, .valor = -100}, {.seq = 2, .valor = 7, .origem = "D", .empenho = 1}};
    c.contas = {{.seq = 2, .nome = "Beta", .saldoInicial = -20, .numero = "2"}};
    Execucao e;
    e.ocultarSaldoZero = true;
    const Balanco b = RodaCaso(c, e);
    EXPECT_TRUE(b.relatorio.linhas.empty());
    EXPECT_EQ(b.estoque.linhas, (std::vector<std::string>{LinhaEstoque(15, 0, 22), LinhaContaAtivo("Clientes", 7, 22, "1.1")}));
    EXPECT_EQ(b.passivo.linhas.front(), LinhaPagar(40, 200, 22));
}

// The chosen warehouses are whatever key 1 holds when the queries open: a
// second run with another list sees only the new list.
TEST(Encadeamento, AlmoxarifadosDaChaveUmACadaExecucao)
{
    BancoDeTeste().Prepara(Completo());
    Execucao e;
    e.almoxarifados = {1};
    EXPECT_EQ(BancoDeTeste().Roda(e).estoque.linhas.front(), LinhaEstoque(15, 130, 152));
    e.almoxarifados = {2, 3};
    EXPECT_EQ(BancoDeTeste().Roda(e).estoque.linhas.front(), LinhaEstoque(0, 130, 137));
}

} // namespace
