#pragma once
// Values and rows as tab-separated text, the form in which the command-line
// programs (korva-server sql, balanco --formato tsv) print results for
// scripts. One writer for both, so a number or a date reads the same in
// either program's output.
#include "platform/db/Driver.h"

#include <ostream>
#include <string>

namespace korva::db {

// What happens to tabs and line breaks inside a text, which would otherwise
// break the row: Escaped writes them as \t, \n, \r (and a backslash as \\),
// Blanked replaces each by a blank.
enum class TsvText { Escaped, Blanked };

// Numbers in plain decimal notation with a full stop and no grouping
// (integral values without decimals, 15 significant digits); date-times as
// YYYY-MM-DD HH:MM:SS; NULL as nothing; blobs as "(BLOB n bytes)".
std::string TsvValue(const Variant& v, TsvText text = TsvText::Escaped);

// A header of the column names as the server reports them, then one line per
// row; nothing for a statement without rows.
void WriteTsv(DriverCursor& cursor, std::ostream& out);

} // namespace korva::db
