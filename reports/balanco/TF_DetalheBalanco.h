#pragma once
// TF_DetalheBalanco: the rows behind a line of the balance sheet preview (the
// titles, materials or account rows that line sums), for the run's values and
// under the user's rights, in a consultation window: a grid that sorts by the
// clicked title and, below it, the total of the value column beside the
// figure the line printed. The rows are read when the window opens: when the
// books changed since the run, the footer says the total no longer matches.
#include "framework/search/TF_Consult_Form5.h"
#include "platform/db/Query.h"
#include "reports/balanco/BalancoDetalhe.h"

#include <QString>

#include <optional>
#include <string>

class QLabel;

namespace korva::search {
class DataSource;
}

namespace korva::balanco {

class TF_DetalheBalanco : public search::TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_DetalheBalanco(QObject* owner = nullptr);
    ~TF_DetalheBalanco() override;

    // Opens the rows of `detalhe` for the run's values (and the account's code
    // for an account line) and sums the value column; `linha` names the line
    // in the caption, `figura` is what the report printed for it.
    // An account's rows show both sides of the account; grupo ("ATIVO",
    // "PASSIVO"), when given, is the side whose rows the total sums.
    void Abre(Detalhe detalhe, const BalancoParametros& parametros, const std::optional<std::string>& conta,
              const QString& linha, double figura, const std::string& grupo = {});

    // The value column's total as read, and whether it matches the figure.
    double Total() const { return total_; }
    bool Confere() const { return confere_; }

    db::Query Q_Detalhe;
    search::DataSource* DS_Detalhe = nullptr;
    search::DBGrid* Grade = nullptr;
    QLabel* L_Total = nullptr;

private:
    double total_ = 0;
    bool confere_ = true;
};

// A printed line that opens: what its rows are and what it printed.
struct LinhaAberta {
    Detalhe detalhe = Detalhe::Receber;
    std::optional<std::string> conta; // an account line's account (none: booked to no account)
    std::string grupo;                // an account line's side
    QString texto;                    // the line as printed, for the caption
    double figura = 0;
};

// The line row `row` of a query of the run prints, when it sums rows the
// module can list: receivables, inventory, payables and the accounting
// accounts' lines; none for bank accounts (their movements are not listed
// yet) and for rows out of the query. The query must have been read whole.
std::optional<LinhaAberta> LinhaQueAbre(db::Query& query, bool relatorio, const std::string& grupo, int row);

} // namespace korva::balanco
