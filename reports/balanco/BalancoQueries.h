#pragma once
// The balance sheet's three queries and the step that chains them. The report
// window binds its controls to them; the headless tool binds its options.
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"

#include <functional>
#include <optional>

namespace korva::balanco {

// The values a run is made of, read by the chaining step when the assets
// query has opened (the window reads them from its controls).
struct BalancoParametros {
    // 0 = every company; none (no entry chosen in the window) binds NULL,
    // which matches no company at all.
    std::optional<double> codigoEmpresa = 0.0;
    std::optional<double> codigoEmpresaLocal = 0.0;
    TDateTime dataInicial;
    TDateTime dataFinal;
    TDateTime dataBase;
    bool ocultarSaldoZero = false;
};

// The chain's steps, in the order they run.
enum class ChainStep { Assets, Inventory, Liabilities };

class TBalancoQueries {
public:
    TBalancoQueries();

    db::Query Qr_Relatorio; // assets: receivables and bank accounts
    db::Query Qr_Estoque;   // inventory and receivables by account
    db::Query Qr_Passivo;   // liabilities and the results

    // Where the chaining step reads the run's values; the window points it at
    // its controls, the tool at its options.
    std::function<BalancoParametros()> Parametros;

    // Closes the assets query, binds it and opens it; its after-open step opens
    // the other two with the totals passed on.
    void Abre();
    // The same with the run's values given (Parametros is not asked).
    void Abre(const BalancoParametros& parametros);
    // Reads every row of the three queries, so that nothing more of the
    // run is read from the server.
    void ReadAll();

    // Called before each query of the chain opens (on the thread that runs
    // the chain): the progress names the step; tests post between steps.
    std::function<void(ChainStep)> BeforeStep;

    static const std::vector<std::string>& SqlRelatorio();
    static const std::vector<std::string>& SqlEstoque();
    static const std::vector<std::string>& SqlPassivo();

private:
    void Qr_RelatorioAfterOpen(db::Query& q);
    void step(ChainStep s)
    {
        if (BeforeStep)
            BeforeStep(s);
    }
    BalancoParametros run_; // the values of the run under way
};

} // namespace korva::balanco
