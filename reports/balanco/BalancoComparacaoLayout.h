#pragma once
// The printed comparison of the balance sheet at two dates: a landscape page
// in the printed balance sheet's style (logo, title, the run's parameters
// with both dates, the footer with user, time of issue and page), the column
// headings repeated on every page, then each line of ComparaBalancos under
// its section (ATIVO, PASSIVO) with both figures, the variation and the
// variation in percent (blank where the earlier figure is zero). Headings
// and totals are set in bold.
//
//   TBalancoComparacaoLayout layout;
//   layout.ReadHeader();                       // with the run's reads
//   layout.Preenche(linhas, cabecalho, "31/05/2024");
//   layout.ppReport.deviceType = "PDFFile"; layout.ppReport.outputFileName = f;
//   layout.ppReport.Print();
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "reports/balanco/BalancoComparacao.h"
#include "reports/balanco/BalancoLayout.h"

#include <QString>

#include <string>
#include <vector>

namespace korva::report {
class CheckBox;
class Label;
class ReportImage;
} // namespace korva::report

namespace korva::balanco {

class TBalancoComparacaoLayout {
public:
    TBalancoComparacaoLayout();
    ~TBalancoComparacaoLayout();
    TBalancoComparacaoLayout(const TBalancoComparacaoLayout&) = delete;
    TBalancoComparacaoLayout& operator=(const TBalancoComparacaoLayout&) = delete;

    report::MemoryPipeline ppLinhas;
    report::Report ppReport;

    // Reads the company's logo and the user's name, so that a run reads them
    // within its one consistent read; a logo that cannot be read is left out.
    void ReadHeader();
    // The lines and the header's texts of the next print.
    void Preenche(const std::vector<LinhaComparada>& linhas, const BalancoCabecalho& cabecalho,
                  const QString& dataComparada);

private:
    report::ReportImage* logo_ = nullptr;
    report::Label* empresaLocal_ = nullptr;
    report::Label* empresa_ = nullptr;
    report::Label* periodo_ = nullptr;
    report::Label* dataBase_ = nullptr;
    report::Label* dataComparada_ = nullptr;
    report::Label* almoxarifado_ = nullptr;
    report::CheckBox* ocultarSaldoZero_ = nullptr;
    report::Label* colunaValor_ = nullptr;
    report::Label* colunaComparado_ = nullptr;
    report::Label* usuario_ = nullptr;
};

} // namespace korva::balanco
