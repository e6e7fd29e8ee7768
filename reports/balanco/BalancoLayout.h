#pragma once
// The printed balance sheet: one banded report over the three queries, with
// the page header the run's parameters fill, the assets section (receivables
// and bank accounts, then inventory and receivables by account, then the
// assets total), the liabilities section right below it, and the page footer.
//
//   TBalancoQueries queries;  TBalancoLayout layout(queries);
//   layout.Cabecalho = [&] { return BalancoCabecalho{...}; };
//   queries.Abre();
//   layout.ppReport.deviceType = "PDFFile"; layout.ppReport.outputFileName = f;
//   layout.ppReport.Print();   // the before-print step fills the header first
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "reports/balanco/BalancoQueries.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korva::report {
class CheckBox;
class Label;
class Region;
class ReportImage;
class SubReport;
} // namespace korva::report

namespace korva::balanco {

// What the header shows of a run, as the window's controls hold it.
struct BalancoCabecalho {
    QString empresaLocal; // razao_social of the local-company list's row
    QString empresa;      // razao_social of the company list's row
    QString periodo;      // "dd/mm/yyyy a dd/mm/yyyy"
    QString dataBase;     // "dd/mm/yyyy"
    QString almoxarifado; // the warehouse codes as typed, joined by ","
    bool ocultarSaldoZero = false;
};

class TBalancoLayout {
public:
    // The queries must outlive the layout; their owner opens them before
    // every print.
    explicit TBalancoLayout(TBalancoQueries& queries);
    ~TBalancoLayout();
    TBalancoLayout(const TBalancoLayout&) = delete;
    TBalancoLayout& operator=(const TBalancoLayout&) = delete;

    report::QueryPipeline ppBDEPipeline;         // Qr_Relatorio
    report::QueryPipeline ppBDEPipeline_Estoque; // Qr_Estoque
    report::QueryPipeline ppBDEPipeline_Passivo; // Qr_Passivo
    report::Report ppReport;

    // Where the before-print step reads the header values (the window's
    // controls, or the tool's options). Without it the values stay as they are.
    std::function<BalancoCabecalho()> Cabecalho;
    // Where the logo comes from; the company's logo by default. Replaceable so
    // a caller can observe that it is asked once per layout.
    std::function<std::unique_ptr<QImage>()> FonteLogotipo;

    // Runs before the first page of every print or preview (bound to the
    // report's BeforePrint). The logo is asked for once per layout object;
    // the user name once per print, and a server error there ends the print.
    void ppReportBeforePrint();
    // Reads now what the before-print step would ask the server (the logo,
    // once per layout, and the user name, for the next print), so that a
    // run reads all of it within its one consistent read; touches no widget.
    void ReadHeader();

    // Elements the window and the before-print step reach directly (owned by
    // ppReport).
    report::ReportImage* ppImage1 = nullptr;
    report::Label* ppEmpresaLocal = nullptr;
    report::Label* ppEmpresa = nullptr;
    report::Label* ppPeriodo = nullptr;
    report::Label* ppDataBase = nullptr;
    report::Label* ppAlmoxarifado = nullptr;
    report::CheckBox* myCheckBoxSaldoZero = nullptr;
    report::Label* ppNomeUsuario = nullptr;
    report::Region* ppRegion_Ativos = nullptr;
    report::Region* ppRegion_Estoque = nullptr;
    report::Region* ppRegion_Passivo = nullptr;
    report::SubReport* ppSubReport_Ativos = nullptr;
    report::SubReport* ppSubReport_Estoque = nullptr;
    report::SubReport* ppSubReport_Passivo = nullptr;

private:
    void readLogo();
    std::optional<std::string> nomeUsuario_; // read by ReadHeader for the next print
};

} // namespace korva::balanco
