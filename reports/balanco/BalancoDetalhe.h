#pragma once
// The rows behind a figure of the balance sheet: the titles, materials or
// bank movements one printed line sums, for the same run's values and under
// the same rights (company 0 is every company the user may see, the
// warehouses are those of key 1 of the keyed list). Each statement keeps the
// conditions and joins of the query whose line it opens, so its rows add up
// to the figure: the value column of "receber", "pagar" and "conta" rows, and
// of "estoque" rows, sums to the line; the bank rows' running balance ends,
// account by account, on the account's figure.
#include "reports/balanco/BalancoQueries.h"

#include <optional>
#include <string>
#include <vector>

namespace korva::balanco {

enum class Detalhe {
    Receber, // CONTAS A RECEBER: its titles (value column VALOR_ATUALIZADO)
    Pagar,   // CONTAS A PAGAR: its titles, once per cost row as the line counts them (VALOR_ABERTO)
    Estoque, // ESTOQUE: the materials per warehouse (VALOR)
    Bancos,  // the bank accounts: opening balance and movements (VALOR; the balance runs per CONTA_CORRENTE)
    Conta,   // an accounting account's line, on either side (VALOR); GRUPO says which side
};

const std::vector<std::string>& SqlDetalhe(Detalhe detalhe);

// The column whose rows add up to the figure (VALOR_ATUALIZADO, VALOR_ABERTO, VALOR).
const char* ColunaDoValor(Detalhe detalhe);
// Whether a column of the detail statements holds an amount of money (the
// values, received, paid, written off, the running balance); a unit cost is
// no amount.
bool ColunaDeValor(const std::string& coluna);

// Binds the run's values (and, for Conta, the account's code, none for the
// line of titles booked to no account) and opens the query.
void AbreDetalhe(db::Query& q, Detalhe detalhe, const BalancoParametros& p,
                 const std::optional<std::string>& conta = std::nullopt);

// One printed bank line's movements (the line's account number with its
// digit, the account's name and the bank's code), with the balance after each
// day in SALDO; VALOR sums to the line's figure, which the last SALDO shows.
const std::vector<std::string>& SqlDetalheBanco();
void AbreDetalheBanco(db::Query& q, const BalancoParametros& p, const std::string& numeroConta, const std::string& descricaoConta,
                      double codigoBanco);

} // namespace korva::balanco
