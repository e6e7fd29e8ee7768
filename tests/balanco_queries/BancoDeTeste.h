#pragma once
// The one fixture database of this test program, created before the first
// test and removed after the last (each case refills its tables).
#include "BalancoBanco.h"

#include <gtest/gtest.h>

#include <string>

namespace korva::teste {

BalancoBanco& BancoDeTeste();

// Prepares the case's rows and runs the three queries.
Balanco RodaCaso(const Cenario& cenario, const Execucao& execucao);

// Expected rows, built the way LeSecao renders them.
std::string LinhaReceber(double valor, double saldoTotal);
std::string LinhaConta(const std::string& numero, const std::string& nome, double saldo, double totalContas, double saldoTotal,
                       const std::string& banco = "1", const std::string& nomeBanco = "BANCO UM");
std::string LinhaEstoque(double valor, double totalAtivo, double totalGeral);
std::string LinhaContaAtivo(const std::string& descricao, double valor, double totalGeral, const std::string& conta);
std::string LinhaPagar(double valor, double totalPassivo, double totalAtivo);
std::string LinhaContaPassivo(const std::string& descricao, double valor, double totalPassivo, double totalAtivo, const std::string& conta);

} // namespace korva::teste

namespace korva::teste {
// Lets a failing parameterized case print its name.
struct NomeDoCaso {
    template <class Caso>
    std::string operator()(const ::testing::TestParamInfo<Caso>& info) const { return info.param.nome; }
};
} // namespace korva::teste
