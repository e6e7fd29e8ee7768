// The inventory query: the stock of the chosen warehouses, the receivables
// booked to accounting accounts, and the grand total of assets.
#include <gtest/gtest.h>

#include "BancoDeTeste.h"

#include <algorithm>

using namespace korva::teste;

namespace {

struct CasoEstoque {
    std::string nome;
    Cenario cenario;
    Execucao execucao;
    std::vector<std::string> linhas;
    bool ordemLivre = false; // rows whose order the query leaves open
};

class Estoque : public ::testing::TestWithParam<CasoEstoque> {};

void PrintTo(const CasoEstoque& c, std::ostream* os) { *os << c.nome; }

TEST_P(Estoque, LinhasColunasTotaisEOrdem)
{
    const CasoEstoque& c = GetParam();
    const Balanco b = RodaCaso(c.cenario, c.execucao);
    std::vector<std::string> linhas = b.estoque.linhas;
    std::vector<std::string> esperadas = c.linhas;
    if (c.ordemLivre) {
        std::sort(linhas.begin(), linhas.end());
        std::sort(esperadas.begin(), esperadas.end());
    }
    EXPECT_EQ(linhas, esperadas);
}

// Stock of one material in one warehouse: the quantity comes in on the first
// day of the period at the given unit cost of the company.
void Item(Cenario& c, double material, double almoxarifado, double empresa, Num custo, double quantidade)
{
    c.estoques.push_back({almoxarifado, material});
    c.movimentos.push_back({almoxarifado, material, kDe, quantidade});
    c.custosMateriais.push_back({material, empresa, kDe - 10, custo});
}

Cenario ValorNaDataFinal()
{
    Cenario c;
    c.materiais = {{10}};
    c.estoques = {{1, 10}};
    c.movimentos = {{1, 10, kDe, 10}, {1, 10, kAte, -4}, {1, 10, kAte + 1, 100}};
    c.custosMateriais = {{10, 1, kDe - 10, 1.0}, {10, 1, kAte, 2.5}, {10, 1, kAte + 1, 99}};
    return c;
}

// A material sold as several products is still one stock row per warehouse:
// its products never multiply its value.
Cenario Produtos()
{
    Cenario c;
    c.materiais = {{10}, {11}, {12}};
    Item(c, 10, 1, 1, 1, 1);
    Item(c, 11, 1, 1, 10, 1);
    Item(c, 12, 1, 1, 100, 1);
    c.produtos = {{1, 10}, {2, 10}, {3, 11}};
    return c;
}

Cenario GrupoDeOutraFamilia()
{
    Cenario c;
    c.familias = {2};
    c.grupos = {{2, 2}};
    c.materiais = {{.codigo = 10, .familia = 1, .grupo = 2}, {.codigo = 11, .familia = 2, .grupo = 2}, {.codigo = 12, .familia = 99, .grupo = 1}};
    Item(c, 10, 1, 1, 1, 1);
    Item(c, 11, 1, 1, 10, 1);
    Item(c, 12, 1, 1, 100, 1);
    return c;
}

Cenario AplicacaoDireta()
{
    Cenario c;
    c.materiais = {{.codigo = 10, .aplicacaoDireta = 0}, {.codigo = 11, .aplicacaoDireta = 1},
                   {.codigo = 12, .aplicacaoDireta = std::nullopt}, {.codigo = 13, .aplicacaoDireta = 2}};
    Item(c, 10, 1, 1, 1, 1);
    Item(c, 11, 1, 1, 10, 1);
    Item(c, 12, 1, 1, 100, 1);
    Item(c, 13, 1, 1, 1000, 1);
    return c;
}

// Material 10 in warehouse 1 (company 1, cost 1), warehouse 2 (company 2,
// cost 10) and warehouse 3 (company 1, not chosen).
Cenario Almoxarifados()
{
    Cenario c;
    c.materiais = {{10}};
    Item(c, 10, 1, 1, 1, 1);
    Item(c, 10, 2, 2, 10, 1);
    c.estoques.push_back({3, 10});
    c.movimentos.push_back({3, 10, kDe, 100});
    return c;
}

Execucao EmpresaE(double empresa, std::vector<int> almoxarifados = {1, 2})
{
    Execucao e;
    e.empresa = empresa;
    e.almoxarifados = std::move(almoxarifados);
    return e;
}

Cenario SemCustoOuSemLinhaDeEstoque()
{
    Cenario c;
    c.materiais = {{10}, {11}, {12}};
    Item(c, 10, 1, 1, std::nullopt, 5);
    Item(c, 11, 1, 1, 5, 1);
    // Movements without a stock row are not stock of the warehouse.
    c.movimentos.push_back({1, 12, kDe, 7});
    c.custosMateriais.push_back({12, 1, kDe - 10, 3});
    return c;
}

// Each value is rounded to 6 places before the sum: two values of 0.0000004
// give 0, not 0.000001.
Cenario Arredondamento()
{
    Cenario c;
    c.materiais = {{10}, {11}};
    Item(c, 10, 1, 1, 0.0000004, 1);
    Item(c, 11, 1, 1, 0.0000004, 1);
    return c;
}

// Commitments: group 1 type A, 2 type P, 3 without type, 4 type R; accounts
// 1 "Clientes" 1.1, 2 "Adiantamentos" 1.2, 3 "Clientes" 1.3.
Cenario Empenhos()
{
    Cenario c;
    c.gruposEmpenho = {{1, "A"}, {2, "P"}, {3, std::nullopt}, {4, "R"}};
    c.contasContabeis = {{1, "1.1", "Clientes"}, {2, "1.2", "Adiantamentos"}, {3, "1.3", "Clientes"}};
    c.empenhos = {{1, 1, 1}, {2, 1, 2}, {3, 2, 1}, {4, 3, 1}, {5, 99, 1}, {6, 1, std::nullopt}, {7, 1, 3}, {8, 4, 1}};
    return c;
}

Cenario Com(Cenario c, std::vector<TituloReceber> titulos)
{
    c.receber = std::move(titulos);
    return c;
}

Cenario TitulosComEstoque()
{
    Cenario c = Com(Empenhos(), {{.seq = 1, .valor = 7, .origem = "D", .empenho = 1}});
    c.materiais = {{10}};
    Item(c, 10, 1, 1, 15, 1);
    return c;
}

const CasoEstoque kCasos[] = {
    {"SemEstoqueLinhaZero", {}, {}, {LinhaEstoque(0, 0, 0)}},
    {"CustoEQuantidadeNaDataFinal", ValorNaDataFinal(), {}, {LinhaEstoque(15, 0, 15)}},
    {"MaterialComDoisProdutosContaUmaVez", Produtos(), {}, {LinhaEstoque(111, 0, 111)}},
    {"GrupoSoDaPropriaFamilia", GrupoDeOutraFamilia(), {}, {LinhaEstoque(10, 0, 10)}},
    {"AplicacaoDiretaUmOuNulaFicamFora", AplicacaoDireta(), {}, {LinhaEstoque(1001, 0, 1001)}},
    {"EmpresaZeroCadaAlmoxarifadoComCustoDaSuaEmpresa", Almoxarifados(), EmpresaE(0), {LinhaEstoque(11, 0, 11)}},
    {"EmpresaUm", Almoxarifados(), EmpresaE(1), {LinhaEstoque(1, 0, 1)}},
    {"EmpresaDois", Almoxarifados(), EmpresaE(2), {LinhaEstoque(10, 0, 10)}},
    // A warehouse without company never matches, not even company 0.
    {"AlmoxarifadoSemEmpresa",
     [] {
         Cenario c = Almoxarifados();
         c.almoxarifados = {{4, std::nullopt}};
         Item(c, 10, 4, 3, 1000, 1);
         return c;
     }(),
     EmpresaE(0, {1, 2, 4}), {LinhaEstoque(11, 0, 11)}},
    {"AlmoxarifadoNaoEscolhidoOuInexistente", Almoxarifados(), EmpresaE(0, {2, 77}), {LinhaEstoque(10, 0, 10)}},
    {"SemCustoContaZeroSemLinhaDeEstoqueNada", SemCustoOuSemLinhaDeEstoque(), {}, {LinhaEstoque(5, 0, 5)}},
    {"CadaValorArredondadoASeisCasas", Arredondamento(), {}, {LinhaEstoque(0, 0, 0)}},
    {"SoGrupoDeEmpenhoTipoA",
     Com(Empenhos(), {{.seq = 1, .valor = 1, .origem = "D", .empenho = 1}, {.seq = 2, .valor = 2, .origem = "D", .empenho = 3},
                      {.seq = 3, .valor = 4, .origem = "D", .empenho = 4}, {.seq = 4, .valor = 8, .origem = "D", .empenho = 8},
                      {.seq = 5, .valor = 16, .origem = "D", .empenho = 5}, {.seq = 6, .valor = 32, .origem = "D", .empenho = 99},
                      {.seq = 7, .valor = 64, .origem = "D"}}),
     {}, {LinhaEstoque(0, 0, 1), LinhaContaAtivo("Clientes", 1, 1, "1.1")}},
    // F and O go to the assets query and come back through its grand total.
    {"SoOrigensDeT",
     Com(Empenhos(), {{.seq = 1, .valor = 1, .origem = "F", .empenho = 1}, {.seq = 2, .valor = 2, .origem = "D", .empenho = 1},
                      {.seq = 3, .valor = 4, .origem = "T", .empenho = 1}, {.seq = 4, .valor = 8, .origem = "O", .empenho = 1}}),
     {}, {LinhaEstoque(0, 9, 15), LinhaContaAtivo("Clientes", 6, 15, "1.1")}},
    {"ValorZeroOuNegativoFicaFora",
     Com(Empenhos(), {{.seq = 1, .valor = 5, .origem = "D", .empenho = 1}, {.seq = 2, .valor = -3, .origem = "D", .empenho = 1},
                      {.seq = 3, .valor = 0, .origem = "T", .empenho = 2}}),
     {}, {LinhaEstoque(0, 0, 5), LinhaContaAtivo("Clientes", 5, 5, "1.1")}},
    {"OrdemPorDescricaoContaVaziaPorUltimo",
     Com(Empenhos(), {{.seq = 1, .valor = 1, .origem = "D", .empenho = 6}, {.seq = 2, .valor = 2, .origem = "D", .empenho = 1},
                      {.seq = 3, .valor = 4, .origem = "T", .empenho = 2}}),
     {}, {LinhaEstoque(0, 0, 7), LinhaContaAtivo("Adiantamentos", 4, 7, "1.2"), LinhaContaAtivo("Clientes", 2, 7, "1.1"),
          LinhaContaAtivo("", 1, 7, "")}},
    {"MesmaDescricaoCodigosDiferentesDuasLinhas",
     Com(Empenhos(), {{.seq = 1, .valor = 1, .origem = "D", .empenho = 1}, {.seq = 2, .valor = 2, .origem = "D", .empenho = 7},
                      {.seq = 3, .valor = 4, .origem = "D", .empenho = 1}}),
     {}, {LinhaEstoque(0, 0, 7), LinhaContaAtivo("Clientes", 5, 7, "1.1"), LinhaContaAtivo("Clientes", 2, 7, "1.3")}, true},
    {"FiltrosDeBaixaEmissaoEEmpresa",
     Com(Empenhos(), {{.seq = 1, .valor = 1, .origem = "D", .baixa = kBase, .empenho = 1},
                      {.seq = 2, .valor = 2, .origem = "D", .baixa = kBase + 1, .empenho = 1},
                      {.seq = 3, .valor = 4, .origem = "D", .emissao = kDe, .empenho = 1},
                      {.seq = 4, .valor = 8, .origem = "D", .emissao = kAte + 1, .empenho = 1},
                      {.seq = 5, .valor = 16, .origem = "D", .empresa = std::nullopt, .empenho = 1},
                      {.seq = 6, .valor = 32, .origem = "D", .local = std::nullopt, .empenho = 1},
                      {.seq = 7, .valor = 64, .origem = "D", .emissao = kAte, .especie = 99, .empenho = 1},
                      {.seq = 8, .valor = 128, .origem = "D", .emissao = kAte, .empenho = 1}}),
     {}, {LinhaEstoque(0, 0, 134), LinhaContaAtivo("Clientes", 134, 134, "1.1")}},
    {"EmpresaDoTitulo",
     Com(Empenhos(), {{.seq = 1, .valor = 1, .origem = "D", .empresa = 1, .empenho = 1},
                      {.seq = 2, .valor = 2, .origem = "D", .empresa = 2, .local = 5, .empenho = 1}}),
     EmpresaE(2), {LinhaEstoque(0, 0, 2), LinhaContaAtivo("Clientes", 2, 2, "1.1")}},
    {"TotalGeralSomaEstoqueContasEReceber", TitulosComEstoque(), {},
     {LinhaEstoque(15, 0, 22), LinhaContaAtivo("Clientes", 7, 22, "1.1")}},
};

INSTANTIATE_TEST_SUITE_P(Casos, Estoque, ::testing::ValuesIn(kCasos), NomeDoCaso{});

} // namespace
