// The liabilities query: the payables row, the rows of payables booked to
// accounting accounts, and the totals compared with the assets.
#include <gtest/gtest.h>

#include "BancoDeTeste.h"

using namespace korva::teste;

namespace {

struct CasoPassivo {
    std::string nome;
    Cenario cenario;
    Execucao execucao;
    std::vector<std::string> linhas;
};

class Passivo : public ::testing::TestWithParam<CasoPassivo> {};

void PrintTo(const CasoPassivo& c, std::ostream* os) { *os << c.nome; }

TEST_P(Passivo, LinhasColunasTotaisEOrdem)
{
    const CasoPassivo& c = GetParam();
    const Balanco b = RodaCaso(c.cenario, c.execucao);
    EXPECT_EQ(b.passivo.linhas, c.linhas);
}

// Commitments: 1 type P to "Fornecedores" 2.1, 2 type P to "Impostos" 2.2,
// 3 type A, 4 without type, 5 type R, 6 type P without account.
Cenario Empenhos(std::vector<TituloPagar> titulos, std::vector<CustoPagar> custos = {})
{
    Cenario c;
    c.pagar = std::move(titulos);
    c.custos = std::move(custos);
    c.gruposEmpenho = {{1, "A"}, {2, "P"}, {3, std::nullopt}, {4, "R"}};
    c.contasContabeis = {{1, "2.1", "Fornecedores"}, {2, "2.2", "Impostos"}};
    c.empenhos = {{1, 2, 1}, {2, 2, 2}, {3, 1, 1}, {4, 3, 1}, {5, 4, 1}, {6, 2, std::nullopt}};
    return c;
}

Execucao EmpresaE(double empresa, double local = 0)
{
    Execucao e;
    e.empresa = empresa;
    e.empresaLocal = local;
    return e;
}

Cenario PorEmpresa()
{
    return Empenhos({{.seq = 1, .valor = 1, .empresa = 1, .local = 4}, {.seq = 2, .valor = 2, .empresa = 2, .local = 5},
                     {.seq = 3, .valor = 4, .empresa = std::nullopt}, {.seq = 4, .valor = 8, .local = std::nullopt}});
}

Cenario ComAtivo()
{
    Cenario c = Empenhos({{.seq = 1, .valor = 200}});
    c.receber = {{.seq = 1, .valor = 500}};
    return c;
}

const CasoPassivo kCasos[] = {
    {"SemTituloLinhaZero", Empenhos({}), {}, {LinhaPagar(0, 0, 0)}},
    {"CustosMultiplicamSemCustoUmaVez",
     Empenhos({{.seq = 1, .valor = 10}, {.seq = 2, .valor = 100}, {.seq = 3, .valor = 1000, .origem = "O"}},
              {{1, 1}, {1, 3}, {3, std::nullopt}}),
     {}, {LinhaPagar(1120, 1120, 0)}},
    {"DuasContasRecebemOValorInteiro",
     Empenhos({{.seq = 1, .valor = 50, .origem = "D"}}, {{1, 1}, {1, 2}}), {},
     {LinhaPagar(0, 100, 0), LinhaContaPassivo("Fornecedores", 50, 100, 0, "2.1"), LinhaContaPassivo("Impostos", 50, 100, 0, "2.2")}},
    {"GrupoDeOutroTipoOuSemCustoEmLugarNenhum",
     Empenhos({{.seq = 1, .valor = 1, .origem = "D"}, {.seq = 2, .valor = 2, .origem = "D"}, {.seq = 3, .valor = 4, .origem = "T"},
               {.seq = 4, .valor = 8, .origem = "D"}, {.seq = 5, .valor = 16, .origem = "T"}, {.seq = 6, .valor = 32, .origem = "T"}},
              {{1, 3}, {2, 4}, {3, 5}, {5, 99}, {6, 1}}),
     {}, {LinhaPagar(0, 32, 0), LinhaContaPassivo("Fornecedores", 32, 32, 0, "2.1")}},
    {"SoOrigensMeONoTotalDeContasAPagar",
     Empenhos({{.seq = 1, .valor = 1, .origem = "M"}, {.seq = 2, .valor = 2, .origem = "O"}, {.seq = 3, .valor = 4, .origem = "F"},
               {.seq = 4, .valor = 8, .origem = "D"}}),
     {}, {LinhaPagar(3, 3, 0)}},
    {"SequencialZeroOuNegativoNuncaConta",
     Empenhos({{.seq = 0, .valor = 10}, {.seq = -1, .valor = 20}, {.seq = 1, .valor = 1}, {.seq = -2, .valor = 40, .origem = "D"}},
              {{-2, 1}, {0, 1}}),
     {}, {LinhaPagar(1, 1, 0)}},
    {"BaixaNaDataBaseEEmissaoNasPontas",
     Empenhos({{.seq = 1, .valor = 1, .baixa = kBase}, {.seq = 2, .valor = 2, .baixa = kBase + 1}, {.seq = 3, .valor = 4},
               {.seq = 4, .valor = 8, .emissao = kDe}, {.seq = 5, .valor = 16, .emissao = kAte},
               {.seq = 6, .valor = 32, .emissao = kDe - 1}, {.seq = 7, .valor = 64, .emissao = kAte + 1}}),
     {}, {LinhaPagar(30, 30, 0)}},
    {"ValorAbertoNaDataBaseZeroENegativoSomam",
     [] {
         Cenario c = Empenhos({{.seq = 1, .valor = 100}, {.seq = 2, .valor = 0}, {.seq = 3, .valor = -5}});
         c.pagamentos = {{1, kBase, 30}, {1, kBase + 1, 50}};
         return c;
     }(),
     {}, {LinhaPagar(65, 65, 0)}},
    {"ContaVaziaPorUltimo",
     Empenhos({{.seq = 1, .valor = 3, .origem = "D"}, {.seq = 2, .valor = 4, .origem = "D"}, {.seq = 3, .valor = 5, .origem = "T"}},
              {{1, 6}, {2, 2}, {3, 1}}),
     {}, {LinhaPagar(0, 12, 0), LinhaContaPassivo("Fornecedores", 5, 12, 0, "2.1"), LinhaContaPassivo("Impostos", 4, 12, 0, "2.2"),
          LinhaContaPassivo("", 3, 12, 0, "")}},
    {"EmpresaZeroTodasMenosNula", PorEmpresa(), EmpresaE(0), {LinhaPagar(3, 3, 0)}},
    {"EmpresaDois", PorEmpresa(), EmpresaE(2), {LinhaPagar(2, 2, 0)}},
    {"EmpresaLocalQuatro", PorEmpresa(), EmpresaE(0, 4), {LinhaPagar(1, 1, 0)}},
    {"AtivoMaiorQuePassivoPrejuizoPositivo", ComAtivo(), {}, {LinhaPagar(200, 200, 500)}},
};

INSTANTIATE_TEST_SUITE_P(Casos, Passivo, ::testing::ValuesIn(kCasos), NomeDoCaso{});

} // namespace
