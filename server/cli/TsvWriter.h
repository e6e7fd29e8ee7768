#pragma once
// A statement's rows as tab-separated text: a header of the column names as
// the server reports them, then one line per row.
#include "platform/db/Driver.h"

#include <ostream>
#include <string>

namespace korva::server::cli {

// Numbers in plain decimal notation with a full stop and no grouping
// (integral values without decimals); date-times as YYYY-MM-DD HH:MM:SS;
// NULL as nothing; blobs as "(BLOB n bytes)". Tabs and line breaks inside
// texts are written as \t and \n so every row stays one line.
std::string TsvValue(const Variant& v);
void WriteTsv(db::DriverCursor& cursor, std::ostream& out);

} // namespace korva::server::cli
