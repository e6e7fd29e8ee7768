#pragma once
// The balance sheet's result sets as tab-separated text, for scripts.
#include "platform/db/Query.h"
#include "reports/balanco/BalancoComparacao.h"

#include <ostream>
#include <string>

namespace korva::tools {

// "[name]", the column names, then one line per row, values written by
// db::TsvValue (texts with tabs or line breaks have them replaced by blanks
// so a row stays one line).
void WriteTsvSection(std::ostream& out, const std::string& name, db::Query& q);

// "[Comparacao]": each printed line with its figure at both dates, the
// variation and the variation in percent (blank where the earlier figure is 0).
// "[Detalhe]": the rows behind a figure; the bank movements also with their
// running balance per account (SALDO), which ends on the account's figure.
void WriteTsvDetalhe(std::ostream& out, db::Query& q, bool saldoCorrente);

void WriteTsvComparacao(std::ostream& out, const std::vector<balanco::LinhaComparada>& linhas);

} // namespace korva::tools
