#pragma once
// The balance sheet as a workbook for spreadsheet users: one sheet, ready to
// print on one page's width, with the run's parameters on top and then the
// assets, inventory and liabilities as the printed report lays them out.
// Amounts and totals are numbers (format "#,##0.00"), so they sum and
// compare in the spreadsheet; the figures are the queries' own, as the text
// output gives them.
#include "reports/balanco/BalancoLayout.h"
#include "reports/balanco/BalancoQueries.h"

#include <functional>
#include <string>

namespace korva::balanco {

// Writes the workbook of queries already read to caminho (whole or not at
// all), with the header read with them (the tool's CabecalhoBalanco, or the
// window's controls; the user's name). The balanco tool's --formato xlsx and
// the preview's "Exportar" write the same workbook. checkpoint runs before the
// file is replaced: a cancelled run throws there.
void GravaBalancoXlsx(TBalancoQueries& queries, const std::string& caminho, const BalancoCabecalho& cab,
                      const std::string& usuario, const std::function<void()>& checkpoint = {});

} // namespace korva::balanco
