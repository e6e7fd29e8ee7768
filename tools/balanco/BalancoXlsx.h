#pragma once
// The balance sheet as a workbook for spreadsheet users: one sheet, ready to
// print on one page's width, with the run's parameters on top and then the
// assets, inventory and liabilities as the printed report lays them out.
// Amounts and totals are numbers (format "#,##0.00"), so they sum and
// compare in the spreadsheet; the figures are the queries' own, as the text
// output gives them.
#include "reports/balanco/BalancoQueries.h"
#include "reports/balanco/BalancoLayout.h"
#include "tools/balanco/BalancoOptions.h"

#include <functional>
#include <string>

namespace korva::tools {

// Writes the workbook of queries already read to opt.saida (whole or not at
// all), with the header read with them (CabecalhoBalanco, UsuarioBanco).
// checkpoint runs before the file is replaced: a cancelled run throws there.
void GravaBalancoXlsx(balanco::TBalancoQueries& queries, const BalancoOptions& opt, const balanco::BalancoCabecalho& cab,
                      const std::string& usuario, const std::function<void()>& checkpoint = {});

} // namespace korva::tools
