#pragma once
// Command line of the headless balance sheet: parsed and checked completely
// before anything touches the database.
#include "platform/core/DateTime.h"
#include "reports/balanco/BalancoDetalhe.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korva::tools {

struct BalancoOptions {
    std::string db;
    std::string user;
    std::string password;
    std::optional<double> empresa;      // default: the session's current company
    double empresaLocal = 0;            // 0 = every local company
    TDateTime de, ate, base;
    std::vector<std::string> almoxarifados; // codes as given (also printed in the header)
    bool ocultarSaldoZero = false;
    std::optional<TDateTime> compararCom; // an earlier base date to set beside the run's
    std::string detalhe;                  // receber, pagar, estoque, bancos or conta: the rows behind a figure
    std::optional<std::string> conta;     // with detalhe "conta": the account's code (empty: no account)
    std::string formato = "tsv";
    std::string saida;                  // empty: standard output
    bool ajuda = false;
};

class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The detail kind of --detalhe (its value checked by the parse).
balanco::Detalhe TipoDeDetalhe(const std::string& detalhe);

// Throws OptionError with a message that names the option at fault.
BalancoOptions ParseBalancoOptions(const std::vector<std::string>& args);
const char* BalancoUsage();

} // namespace korva::tools
