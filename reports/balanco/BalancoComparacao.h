#pragma once
// The balance sheet at two dates side by side: each printed line of a run
// with its figure at the other date, the variation and the variation in
// percent. Lines are matched by what the printed report shows of them (the
// query they come from, heading or account, account number, description,
// bank), so a line that exists at only one date shows zero at the other.
#include "reports/balanco/BalancoQueries.h"

#include <optional>
#include <string>
#include <vector>

namespace korva::balanco {

// The parts of the report in their printed order. A line only in the earlier
// run goes to the end of its part, and the totals stay last.
enum class ParteBalanco { Receber, Bancos, Estoque, TotalAtivo, Pagar, TotalPassivo };

// One printed line of a run: a heading, an account or a total.
struct LinhaBalanco {
    ParteBalanco parte = ParteBalanco::Receber; // set by whoever builds the line
    std::string grupo;     // "ATIVO" or "PASSIVO", as the report's sections
    std::string conta;     // bank account number or accounting account; empty for headings and totals
    std::string descricao;
    std::string banco;     // bank's name, for bank accounts
    double valor = 0;
    bool destaque = false; // a heading or a total, set in bold where it is printed
};

struct LinhaComparada {
    LinhaBalanco linha;        // its texts; valor is the figure at the run's date
    double comparado = 0;      // the figure at the other date
    double variacao = 0;       // valor - comparado
    std::optional<double> percentual; // none where the earlier figure is zero
};

// The printed lines of a run whose three queries are open and read, in the
// report's order: assets (receivables, bank accounts, inventory and its
// accounts, TOTAL DO ATIVO), then liabilities (payables and their accounts,
// TOTAL DO PASSIVO, the accumulated result, the balance difference).
std::vector<LinhaBalanco> LinhasDoBalanco(TBalancoQueries& queries);

// The lines of the later run in its order, each with the earlier figure;
// lines only in the earlier run follow the last line of their part of the
// report (never after its totals).
std::vector<LinhaComparada> ComparaBalancos(const std::vector<LinhaBalanco>& atual,
                                            const std::vector<LinhaBalanco>& anterior);

// A balance that runs over amounts as decimals: 0.1 + 0.2 gives 0.3.
class SaldoCorrente {
public:
    double Soma(double valor);
    double Valor() const { return saldo_; }

private:
    double saldo_ = 0;
};

// The earlier run's parameters: its base date the one given, its period
// moved back by the days between the two base dates.
BalancoParametros ParametrosComparados(const BalancoParametros& atual, TDateTime baseAnterior);

} // namespace korva::balanco
