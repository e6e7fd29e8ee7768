#pragma once
// The posting inconsistencies the online accounting posting recorded for the
// error at hand: a grid with a row count, and a printed list. The window is
// opened only by ProcessarInconsistenciasContabeis, the error handler's path
// for an error of the online posting.
#include "framework/forms/TF_Single_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"

#include <QString>

#include <exception>

class QLabel;
class QTableView;

namespace korva::report {
class Label;
}
namespace korva::search {
class DataSource;
}
namespace korva::ui {
class SpeedButton;
class ToolButton;
} // namespace korva::ui

namespace korva::forms {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Opens Q_Inconsistencia: a server error here leaves the constructor.
    explicit TF_ProcessarContabilizacaoInconsistencia(QObject* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    ui::ToolButton* ToolButton1; // divider between the exit and the print button
    ui::SpeedButton* B_Imprime;

    // Every column of the recorded inconsistencies plus DESCRICAO, the first
    // 250 characters of DESCRICAO_ERRO; by date, then species.
    db::Query Q_Inconsistencia;
    search::DataSource* DS_Inconsistencia;
    QTableView* cxGrid1;
    // The grid's footer under its first column: "Total:" and the row count.
    QLabel* cxGrid1Total;

    report::QueryPipeline Q_Relatorio;
    report::Report Relatorio;
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;

    // The report header's company and period, filled by FormCreate.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(report::Report& Sender);

    // The failure of the create handler, kept for the flow below to pass on.
    std::exception_ptr CreateFailure() const { return createFailure_; }

private:
    void buildGrid();
    void buildReport();
    void fitColumns();
    void placeTotal();
    void updateTotal();

    std::exception_ptr createFailure_;
};

// The window of the flow below while it exists, else nullptr.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

// The error handler's path for an error of the online accounting posting:
// has the server record the session's pending inconsistencies, lists them in
// the window (shown modally only when there is at least one), then releases
// the window and has the server clear them. A failure after the recording
// still releases and clears, then goes on to the caller.
void ProcessarInconsistenciasContabeis();

} // namespace korva::forms
