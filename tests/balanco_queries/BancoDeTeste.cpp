#include <gtest/gtest.h>

#include "BancoDeTeste.h"

#include <cmath>
#include <cstdio>
#include <memory>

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

} // namespace

BalancoBanco& BancoDeTeste()
{
    if (!Instancia())
        Instancia() = std::make_unique<BalancoBanco>();
    return *Instancia();
}

Balanco RodaCaso(const Cenario& cenario, const Execucao& execucao)
{
    BancoDeTeste().Prepara(cenario);
    return BancoDeTeste().Roda(execucao);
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
