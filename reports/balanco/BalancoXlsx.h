#pragma once
// The balance sheet as a workbook for spreadsheet users: one sheet, ready to
// print on one page's width, with the run's parameters on top and then the
// assets, inventory and liabilities as the printed report lays them out.
// Amounts and totals are numbers (format "#,##0.00"), so they sum and
// compare in the spreadsheet; the figures are the queries' own, as the text
// output gives them.
#include "reports/balanco/BalancoComparacao.h"
#include "reports/balanco/BalancoDetalhe.h"
#include "reports/balanco/BalancoLayout.h"
#include "reports/balanco/BalancoQueries.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korva::balanco {

// Writes the workbook of queries already read to caminho (whole or not at
// all), with the header read with them (the tool's CabecalhoBalanco, or the
// window's controls; the user's name). The balanco tool's --formato xlsx and
// the preview's "Exportar" write the same workbook. checkpoint runs before the
// file is replaced: a cancelled run throws there.
void GravaBalancoXlsx(TBalancoQueries& queries, const std::string& caminho, const BalancoCabecalho& cab,
                      const std::string& usuario, const std::function<void()>& checkpoint = {});

// The balance sheet at two dates (ComparaBalancos), headed like the one
// above with the compared date beside the base date: each line with both
// figures as numbers, its variation and the variation in percent as formulas
// over them (blank where the earlier figure is zero), each stored with the
// figure the text output gives, for viewers that do not calculate.
void GravaComparacaoXlsx(const std::vector<LinhaComparada>& linhas, const std::string& caminho,
                         const BalancoCabecalho& cab, const QString& dataComparada, const std::string& usuario,
                         const std::function<void()>& checkpoint = {});

// The rows behind a figure (an open AbreDetalhe query, read from its first
// row) with the text output's columns and rows, as typed cells (dates
// "dd/mm/yyyy"), the bank rows with their running balance SALDO, and under
// them the total of the value column (ColunaDoValor) as a SUM with the figure
// it gives; an account's rows a total per side (GRUPO).
void GravaDetalheXlsx(db::Query& q, Detalhe detalhe, const std::optional<std::string>& conta,
                      const std::string& caminho, const BalancoCabecalho& cab, const std::string& usuario,
                      const std::function<void()>& checkpoint = {});

} // namespace korva::balanco
