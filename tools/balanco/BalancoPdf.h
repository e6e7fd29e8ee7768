#pragma once
// The printed balance sheet of the headless tool: the window's report, its
// header filled from the command line the way the window fills it from its
// controls.
#include "reports/balanco/BalancoLayout.h"
#include "tools/balanco/BalancoOptions.h"

namespace korva::tools {

// Company texts from the two company lists (the rows with the chosen codes),
// the period and base date in the short date format, the warehouse codes as
// given joined by ",", and the hide option. Runs the two lists on Data_Base.
balanco::BalancoCabecalho CabecalhoBalanco(const BalancoOptions& opt, double codigoEmpresa);

// Prints the report of queries already open to opt.saida through the
// "PDFFile" device.
void GravaBalancoPdf(balanco::TBalancoQueries& queries, const BalancoOptions& opt, double codigoEmpresa);

} // namespace korva::tools
