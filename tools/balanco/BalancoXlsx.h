#pragma once
// The balance sheet as a workbook for spreadsheet users: one sheet, ready to
// print on one page's width, with the run's parameters on top and then the
// assets, inventory and liabilities as the printed report lays them out.
// Amounts and totals are numbers (format "#,##0.00"), so they sum and
// compare in the spreadsheet; the figures are the queries' own, as the text
// output gives them.
#include "reports/balanco/BalancoQueries.h"
#include "tools/balanco/BalancoOptions.h"

namespace korva::tools {

// Writes the workbook of queries already open to opt.saida (whole or not at
// all). Runs the company lists on Data_Base for the header.
void GravaBalancoXlsx(balanco::TBalancoQueries& queries, const BalancoOptions& opt, double codigoEmpresa);

} // namespace korva::tools
