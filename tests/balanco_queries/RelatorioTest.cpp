// The assets query: the receivables row, the bank-account rows, the grand
// total and the hiding of rows not above zero.
#include <gtest/gtest.h>

#include "BancoDeTeste.h"

using namespace korva::teste;

namespace {

struct CasoRelatorio {
    std::string nome;
    Cenario cenario;
    Execucao execucao;
    std::vector<std::string> linhas;
};

Execucao Empresa(double empresa, double local = 0)
{
    Execucao e;
    e.empresa = empresa;
    e.empresaLocal = local;
    return e;
}

Execucao Oculta()
{
    Execucao e;
    e.ocultarSaldoZero = true;
    return e;
}

class Relatorio : public ::testing::TestWithParam<CasoRelatorio> {};

void PrintTo(const CasoRelatorio& c, std::ostream* os) { *os << c.nome; }

TEST_P(Relatorio, LinhasColunasTotaisEOrdem)
{
    const CasoRelatorio& c = GetParam();
    const Balanco b = RodaCaso(c.cenario, c.execucao);
    EXPECT_EQ(b.relatorio.linhas, c.linhas);
}

// Bank accounts every account case shares: Alfa 500 without movements on the
// final date (only after it), Beta 1,000 plus the day before (+200 -50) and
// two rows on the final date (-30 +10, -5).
Cenario ContasComMovimento()
{
    Cenario c;
    c.contas = {{.seq = 1, .nome = "Alfa", .saldoInicial = 500, .numero = "100"},
                {.seq = 2, .nome = "Beta", .saldoInicial = 1000, .numero = "200", .digito = "7"}};
    c.saldos = {{.conta = 1, .data = kAte + 1, .debito = 1000},
                {.conta = 2, .data = kAte - 1, .debito = 50, .credito = 200},
                {.conta = 2, .data = kAte, .debito = 30, .credito = 10},
                {.conta = 2, .data = kAte, .debito = 5}};
    return c;
}

Cenario Ocultacao(double receber)
{
    Cenario c;
    if (receber != 0)
        c.receber = {{.seq = 1, .valor = receber}};
    c.contas = {{.seq = 1, .nome = "Gama", .saldoInicial = 0, .numero = "3"},
                {.seq = 2, .nome = "Alfa", .saldoInicial = 50, .numero = "1"},
                {.seq = 3, .nome = "Beta", .saldoInicial = -20, .numero = "2"}};
    return c;
}

Cenario TitulosPorEmpresa()
{
    Cenario c;
    c.receber = {{.seq = 1, .valor = 1, .empresa = 1, .local = 4},
                 {.seq = 2, .valor = 2, .empresa = 2, .local = 5},
                 {.seq = 3, .valor = 4, .empresa = std::nullopt, .local = 4},
                 {.seq = 4, .valor = 8, .empresa = 1, .local = std::nullopt}};
    c.contas = {{.seq = 1, .nome = "Um", .saldoInicial = 16, .numero = "1", .empresa = 1},
                {.seq = 2, .nome = "Dois", .saldoInicial = 32, .numero = "2", .empresa = 2},
                {.seq = 3, .nome = "Nula", .saldoInicial = 64, .numero = "3", .empresa = std::nullopt}};
    return c;
}

const CasoRelatorio kCasos[] = {
    {"SemTituloNemConta", {}, {}, {LinhaReceber(0, 0)}},
    {"BaixaNaDataBaseNaoContaNoDiaSeguinteConta",
     {.receber = {{.seq = 1, .valor = 100, .baixa = kBase}, {.seq = 2, .valor = 200, .baixa = kBase + 1}, {.seq = 3, .valor = 400}}},
     {}, {LinhaReceber(600, 600)}},
    {"EmissaoNasDuasPontasDoPeriodo",
     {.receber = {{.seq = 1, .valor = 10, .emissao = kDe}, {.seq = 2, .valor = 20, .emissao = kAte},
                  {.seq = 3, .valor = 40, .emissao = kDe - 1}, {.seq = 4, .valor = 80, .emissao = kAte + 1}}},
     {}, {LinhaReceber(30, 30)}},
    {"SoOrigensFeO",
     {.receber = {{.seq = 1, .valor = 1, .origem = "F"}, {.seq = 2, .valor = 2, .origem = "O"},
                  {.seq = 3, .valor = 4, .origem = "D"}, {.seq = 4, .valor = 8, .origem = "T"}}},
     {}, {LinhaReceber(3, 3)}},
    {"EspecieAusenteNaoConta",
     {.receber = {{.seq = 1, .valor = 1, .especie = 99}, {.seq = 2, .valor = 2}}}, {}, {LinhaReceber(2, 2)}},
    {"ValorNaDataBaseNegativoFica",
     {.receber = {{.seq = 1, .valor = 100}, {.seq = 2, .valor = -5}, {.seq = 3, .valor = 40}},
      .recebimentos = {{1, kBase, 30}, {1, kBase + 1, 50}, {3, kAte, 40}}},
     {}, {LinhaReceber(65, 65)}},
    // 2 % a month over the 20 days from due date to the base date, not to the final date.
    {"JurosAteADataBase",
     {.receber = {{.seq = 1, .valor = 300, .vencimento = kAte - 10, .juros = 2}}}, {}, {LinhaReceber(304, 304)}},
    {"EmpresaZeroTodasMenosNula", TitulosPorEmpresa(), Empresa(0),
     {LinhaReceber(3, 51), LinhaConta("2", "Dois", 32, 48, 51), LinhaConta("1", "Um", 16, 48, 51)}},
    {"EmpresaUm", TitulosPorEmpresa(), Empresa(1), {LinhaReceber(1, 17), LinhaConta("1", "Um", 16, 16, 17)}},
    // The local company filters titles only, never bank accounts.
    {"EmpresaLocalCincoSoTitulos", TitulosPorEmpresa(), Empresa(0, 5),
     {LinhaReceber(2, 50), LinhaConta("2", "Dois", 32, 48, 50), LinhaConta("1", "Um", 16, 48, 50)}},
    {"ContaSemMovimentoNoDiaFinalSoSaldoAnterior", ContasComMovimento(), {},
     {LinhaReceber(0, 1625), LinhaConta("100", "Alfa", 500, 1625, 1625), LinhaConta("200-7", "Beta", 1125, 1625, 1625)}},
    {"AgenciaOuBancoAusenteInativaForaDoFluxo",
     {.bancos = {{2, "BANCO DOIS"}},
      .agencias = {{2, 99}, {3, 2}},
      .contas = {{.seq = 1, .nome = "Sem agencia", .saldoInicial = 1, .agencia = 99},
                 {.seq = 2, .nome = "Sem banco", .saldoInicial = 2, .agencia = 2},
                 {.seq = 3, .nome = "Inativa", .saldoInicial = 4, .ativa = "N"},
                 {.seq = 4, .nome = "Fora do fluxo", .saldoInicial = 8, .fluxo = 0},
                 {.seq = 5, .nome = "Listada", .saldoInicial = 16, .numero = "55", .agencia = 3}}},
     {}, {LinhaReceber(0, 16), LinhaConta("55", "Listada", 16, 16, 16, "2", "BANCO DOIS")}},
    {"OrdemPorNomeDaConta",
     {.contas = {{.seq = 1, .nome = "Gama", .saldoInicial = 1, .numero = "1"},
                 {.seq = 2, .nome = "Alfa", .saldoInicial = 2, .numero = "2"},
                 {.seq = 3, .nome = "Beta", .saldoInicial = 4, .numero = "3"}}},
     {}, {LinhaReceber(0, 7), LinhaConta("2", "Alfa", 2, 7, 7), LinhaConta("3", "Beta", 4, 7, 7), LinhaConta("1", "Gama", 1, 7, 7)}},
    {"SemOcultarListaZeroENegativo", Ocultacao(100), {},
     {LinhaReceber(100, 130), LinhaConta("1", "Alfa", 50, 30, 130), LinhaConta("2", "Beta", -20, 30, 130),
      LinhaConta("3", "Gama", 0, 30, 130)}},
    // The overdrawn account leaves the list but stays inside the grand total.
    {"OcultarTiraZeroENegativoMasSomaNoTotal", Ocultacao(100), Oculta(),
     {LinhaReceber(100, 130), LinhaConta("1", "Alfa", 50, 30, 130)}},
    {"OcultarTiraRecebiveisNegativos", Ocultacao(-70), Oculta(), {LinhaConta("1", "Alfa", 50, 30, -40)}},
    {"OcultarTudoNenhumaLinha",
     {.contas = {{.seq = 1, .nome = "Beta", .saldoInicial = -20}}}, Oculta(), {}},
};

INSTANTIATE_TEST_SUITE_P(Casos, Relatorio, ::testing::ValuesIn(kCasos), NomeDoCaso{});

} // namespace
