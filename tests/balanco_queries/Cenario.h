/*
 * Describes a case as plain data that LinhasDo turns into Linha rows for insertion. Structs refer
 * to each other by numeric codes, and nothing here checks that a code exists. A plain double
 * without a default is a value the case should supply, while a Num or Txt left empty becomes NULL
 * in the database.
 */
#pragma once
// The rows a balance sheet case is made of, one struct per server table, with
// the defaults most cases share, so that a case names only what sets it apart.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korva::teste {

using Num = std::optional<double>;
using Txt = std::optional<std::string>;

// The run's dates: issue period March 2024, base date 10 April 2024.
inline constexpr double kDe = 45352;   // 01/03/2024
inline constexpr double kAte = 45382;  // 31/03/2024
// Ten days after kAte, so a case can place a payment after the issue period and still before the
// base date, for example on day 45387.
inline constexpr double kBase = 45392; // 10/04/2024

// Cases can fill these structs by position, so field order matters: {1, 100} sets seq and valor
// and leaves the rest at the defaults. Moving a field would shift such values.
struct TituloReceber {
    double seq;
    Num valor = 0;
    Txt origem = "F";
    Num empresa = 1;
    Num local = 4;
    // Day 45357, inside the default period of 45352 to 45382.
    Num emissao = kDe + 5;
    Num baixa;
    Num especie = 1;
    Num empenho;
    // Day 45422, so by default a title is not yet due on the base date.
    Num vencimento = kBase + 30;
    Num juros = 0;
};
struct Recebimento { double seq; double data; double valor; };

struct TituloPagar {
    double seq;
    Num valor = 0;
    Txt origem = "M";
    Num empresa = 1;
    Num local = 4;
    Num emissao = kDe + 5;
    Num baixa;
    Num vencimento = kBase + 30;
};
struct Pagamento { double seq; double data; double valor; };
struct CustoPagar { double seq; Num empenho; Num valor = 0; };

struct Banco { double codigo; Txt nome; };
struct Agencia { double seq; Num banco; };
struct ContaCorrente {
    double seq;
    Txt nome;
    Num saldoInicial = 0;
    Txt numero = "100";
    Txt digito;
    // Agency 1 is among the rows Prepara writes for each case, so an account needs no agency of
    // its own.
    Num agencia = 1;
    Num empresa = 1;
    Txt ativa = "S";
    Num fluxo = 1;
};
struct SaldoConta { double conta; double data; Num debito = 0; Num credito = 0; };

struct Almoxarifado { double codigo; Num empresa; };
struct Grupo { double familia; double grupo; };
struct Material { double codigo; Num familia = 1; Num grupo = 1; Num aplicacaoDireta = 0; };
struct Estoque { double almoxarifado; double material; };
struct Movimento { double almoxarifado; double material; double data; double quantidade; };
struct Custo { double material; double empresa; double data; Num custo; };
struct Produto { double codigo; Num material; };

struct GrupoEmpenho { double codigo; Txt tipo; };
struct Empenho { double codigo; Num grupo; Num contaContabil; };
struct ContaContabil { double codigo; Txt conta; Txt descricao; };

// An empty vector adds no rows. Families and species are bare codes because LinhasDo supplies
// their descriptions.
struct Cenario {
    std::vector<TituloReceber> receber;
    std::vector<Recebimento> recebimentos;
    std::vector<TituloPagar> pagar;
    std::vector<Pagamento> pagamentos;
    std::vector<CustoPagar> custos;
    std::vector<Banco> bancos;
    std::vector<Agencia> agencias;
    std::vector<ContaCorrente> contas;
    std::vector<SaldoConta> saldos;
    std::vector<Almoxarifado> almoxarifados;
    std::vector<double> familias;
    std::vector<Grupo> grupos;
    std::vector<Material> materiais;
    std::vector<Estoque> estoques;
    std::vector<Movimento> movimentos;
    std::vector<Custo> custosMateriais;
    std::vector<Produto> produtos;
    std::vector<GrupoEmpenho> gruposEmpenho;
    std::vector<Empenho> empenhos;
    std::vector<ContaContabil> contasContabeis;
    std::vector<double> especies;
};

// One row to insert: the table and its columns' values (NULL, number or text).
using Valor = std::variant<std::monostate, double, std::string>;
// The position of a column in the list also numbers its bound parameter in grava, from P0 up.
struct Linha {
    std::string tabela;
    std::vector<std::pair<std::string, Valor>> colunas;
};

std::vector<Linha> LinhasDo(const Cenario& c);

} // namespace korva::teste
