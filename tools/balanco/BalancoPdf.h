#pragma once
// The printed balance sheet of the headless tool: the window's report, its
// header filled from the command line the way the window fills it from its
// controls.
#include "reports/balanco/BalancoComparacaoLayout.h"
#include "reports/balanco/BalancoLayout.h"
#include "tools/balanco/BalancoOptions.h"

namespace korva::tools {

// Company texts from the two company lists (the rows with the chosen codes),
// the period and base date in the short date format, the warehouse codes as
// given joined by ",", and the hide option. Runs the two lists on Data_Base.
balanco::BalancoCabecalho CabecalhoBalanco(const BalancoOptions& opt, double codigoEmpresa);

// Says in the tool's words, before anything is read, that opt.saida cannot be made.
void ChecaDestinoPdf(const BalancoOptions& opt);
// Prints the report of a layout whose queries are read (and whose header
// lookups were read with them, TBalancoLayout::ReadHeader) to opt.saida
// through the "PDFFile" device.
void GravaBalancoPdf(balanco::TBalancoLayout& layout, const balanco::BalancoCabecalho& cabecalho, const BalancoOptions& opt);
// The same for --comparar-com: the lines of ComparaBalancos printed by a
// comparison layout whose header was read with them.
void GravaComparacaoPdf(balanco::TBalancoComparacaoLayout& layout, const std::vector<balanco::LinhaComparada>& linhas,
                        const balanco::BalancoCabecalho& cabecalho, const BalancoOptions& opt);

} // namespace korva::tools
