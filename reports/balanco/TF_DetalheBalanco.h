#pragma once
// TF_DetalheBalanco: the rows behind a line of the balance sheet preview (the
// titles, materials or account rows that line sums), for the run's values and
// under the user's rights, in a consultation window: a grid that sorts by the
// clicked title and, below it, the total of the value column beside the
// figure the line printed. The rows are read when the window opens: when the
// books changed since the run, the footer says the total no longer matches.
#include "framework/search/TF_Consult_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "reports/balanco/BalancoDetalhe.h"

#include <functional>

#include <QString>

#include <optional>
#include <string>

class QLabel;

namespace korva::search {
class DataSource;
}

namespace korva::balanco {

// A printed line that opens: what its rows are and what it printed.
struct LinhaAberta {
    Detalhe detalhe = Detalhe::Receber; // Bancos: one bank account's line
    std::optional<std::string> conta; // an account line's account (none: booked to no account)
    std::string grupo;                // an account line's side
    // A bank account's line: the account as the line shows it.
    std::string numeroConta, descricaoConta;
    double codigoBanco = 0;
    QString texto;                    // the line as printed, for the caption
    double figura = 0;
};

class TF_DetalheBalanco : public search::TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_DetalheBalanco(QObject* owner = nullptr);
    ~TF_DetalheBalanco() override;

    // Opens (once per window) the rows behind a line for the run's values and sums the
    // value column (for an account, only the line's side of it).
    void Abre(const LinhaAberta& linha, const BalancoParametros& parametros);

    // The value column's total as read, and whether it matches the figure.
    double Total() const { return total_; }
    bool Confere() const { return confere_; }

    db::Query Q_Detalhe;
    search::DataSource* DS_Detalhe = nullptr;
    search::DBGrid* Grade = nullptr;
    QLabel* L_Total = nullptr;
    ui::SpeedButton* B_Exportar = nullptr;

    // The rows as a printed listing (in the grid's order, with the total):
    // what b_imprime prints and the export window saves as PDF.
    report::QueryPipeline Pipeline;
    report::Report Listagem;
    // Exportar: the export window of the report window the preview belongs
    // to, given the rows and the listing (hidden while unset).
    std::function<void(db::Query& rows, report::Report& listing, int columns)> OnExportar;

    void b_imprimeClick(QObject* Sender);
    void B_ExportarClick(QObject* Sender);

private:
    void montaListagem(const QString& titulo);
    double total_ = 0;
    bool confere_ = true;
};

// The line row `row` of a query of the run prints, when it sums rows the
// module can list: receivables, inventory, payables and the accounting
// accounts' lines and the bank accounts; none for rows out of the query.
// The query must have been read whole.
std::optional<LinhaAberta> LinhaQueAbre(db::Query& query, bool relatorio, const std::string& grupo, int row);

} // namespace korva::balanco
