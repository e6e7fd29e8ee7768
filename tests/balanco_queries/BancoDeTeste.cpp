#include <gtest/gtest.h>

#include "BancoDeTeste.h"

#include "server/Session.h"
#include "server/postgres/PgSession.h"
#include "tests/support/TestSession.h"
#include "server/SessionCore.h"
#include "server/routines/RoutineCache.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <tuple>

namespace korva::teste {

namespace {

std::unique_ptr<BalancoBanco>& Instancia()
{
    static std::unique_ptr<BalancoBanco> banco;
    return banco;
}

// Torn down by GoogleTest after the last test, before the server's own
// statics go away at exit.
class Ambiente : public ::testing::Environment {
public:
    void TearDown() override { Instancia().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kAmbiente = ::testing::AddGlobalTestEnvironment(new Ambiente);

std::string Vazio(const std::string& s) { return s.empty() ? "~" : s; }

// The rows of a run whose routines read their tables in one go equal those
// of the run call by call, section by section.
void MesmasLinhas(const Balanco& umAUm, const Balanco& outra, const char* como)
{
    for (const auto& [secao, a, b] : {std::tuple{"relatorio", &umAUm.relatorio, &outra.relatorio},
                                      std::tuple{"estoque", &umAUm.estoque, &outra.estoque},
                                      std::tuple{"passivo", &umAUm.passivo, &outra.passivo}}) {
        EXPECT_EQ(b->colunas, a->colunas) << secao;
        EXPECT_EQ(b->linhas, a->linhas) << secao << " " << como;
    }
}

} // namespace

BalancoBanco& BancoDeTeste()
{
    if (!Instancia())
        Instancia() = std::make_unique<BalancoBanco>();
    return *Instancia();
}

// Every case runs twice: with the stored routines answering call by call,
// and with them reading their tables in one go from the first call of each
// statement (on the embedded server one pass over all keys; on PostgreSQL,
// inside a consistent read, one read per warehouse); both must give the same
// rows, to the last digit. On PostgreSQL a third time, as the module runs
// there: the statements read the routines' formulas in place.
Balanco RodaCaso(const Cenario& cenario, const Execucao& execucao)
{
    BancoDeTeste().Prepara(cenario);
    server::Session* embutida = BancoDeTeste().SessaoEmbutida();
    if (!embutida) {
        auto& sessao = dynamic_cast<server::pg::PgSession&>(BancoDeTeste().Sessao());
        EXPECT_FALSE(sessao.ReadRoutinesInPlace(false));
        const Balanco umAUm = BancoDeTeste().Roda(execucao);
        test::SetPgCallsBeforeRead(sessao, 0);
        const Balanco emGrupos = BancoDeTeste().Roda(execucao, true);
        test::SetPgCallsBeforeRead(sessao, std::nullopt);
        EXPECT_TRUE(sessao.ReadRoutinesInPlace(true));
        const Balanco noLugar = BancoDeTeste().Roda(execucao, true);
        MesmasLinhas(umAUm, emGrupos, "from group reads");
        MesmasLinhas(umAUm, noLugar, "read in place");
        return umAUm;
    }
    server::SessionCore& estado = embutida->State();
    estado.Routines().Policy().SetCallsBeforeRead(std::numeric_limits<std::int64_t>::max());
    const Balanco umAUm = BancoDeTeste().Roda(execucao);
    estado.Routines().Policy().SetCallsBeforeRead(0);
    const Balanco deUmaPassada = BancoDeTeste().Roda(execucao);
    estado.Routines().Policy().SetCallsBeforeRead(std::nullopt);
    MesmasLinhas(umAUm, deUmaPassada, "from one pass");
    return umAUm;
}

std::string LinhaReceber(double valor, double saldoTotal)
{
    return "~|CONTAS A RECEBER|~| |~|~|" + Num6(valor) + "|0|0|" + Num6(saldoTotal);
}

std::string LinhaConta(const std::string& numero, const std::string& nome, double saldo, double totalContas, double saldoTotal,
                       const std::string& banco, const std::string& nomeBanco)
{
    return numero + "|~|" + nome + "|" + numero + " " + nome + "|" + banco + "|" + nomeBanco + "|" + Num6(saldo) + "|" +
           Num6(totalContas) + "|1|" + Num6(saldoTotal);
}

std::string LinhaEstoque(double valor, double totalAtivo, double totalGeral)
{
    return "ESTOQUE|~|" + Num6(valor) + "|0|" + Num6(totalAtivo) + "|" + Num6(totalGeral) + "|~";
}

std::string LinhaContaAtivo(const std::string& descricao, double valor, double totalGeral, const std::string& conta)
{
    return "~|" + Vazio(descricao) + "|" + Num6(valor) + "|1|0|" + Num6(totalGeral) + "|" + Vazio(conta);
}

std::string LinhaPagar(double valor, double totalPassivo, double totalAtivo)
{
    const double prejuizo = totalAtivo - totalPassivo;
    return "CONTAS A PAGAR|~|" + Num6(valor) + "|0|" + Num6(totalPassivo) + "|" + Num6(prejuizo) + "|" +
           Num6(std::fabs(prejuizo)) + "|~";
}

std::string LinhaContaPassivo(const std::string& descricao, double valor, double totalPassivo, double totalAtivo, const std::string& conta)
{
    const double prejuizo = totalAtivo - totalPassivo;
    return "~|" + Vazio(descricao) + "|" + Num6(valor) + "|1|" + Num6(totalPassivo) + "|" + Num6(prejuizo) + "|" +
           Num6(std::fabs(prejuizo)) + "|" + Vazio(conta);
}

} // namespace korva::teste
