#include "platform/db/TsvWriter.h"

#include "platform/core/DateTime.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>

namespace korva::db {

std::string TsvValue(const Variant& v, TsvText text)
{
    switch (v.Kind()) {
    case VarKind::Empty:
    case VarKind::Null:
        return {};
    case VarKind::Date: {
        const double day = std::floor(v.AsDateTime().value * 86400.0 + 0.5) / 86400.0;
        const DateParts p = DecodeDateTime(TDateTime(day));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
        return buf;
    }
    case VarKind::Blob:
        return "(BLOB " + std::to_string(v.RawBytes().size()) + " bytes)";
    default:
        break;
    }
    if (v.IsNumeric()) {
        std::string s = NumberToText(v.AsDouble(), '.');
        if (s.rfind(".", 0) == 0)
            s = "0" + s;
        else if (s.rfind("-.", 0) == 0)
            s = "-0" + s.substr(1);
        return s;
    }
    std::string out;
    // A cursor's text may come straight from a driver (korva-server sql).
    for (char c : TextAsUtf8(v.RawBytes())) {
        const bool breaks = c == '\t' || c == '\n' || c == '\r';
        if (breaks && text == TsvText::Blanked)
            out += ' ';
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\' && text == TsvText::Escaped)
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

void WriteTsv(DriverCursor& cursor, std::ostream& out)
{
    const auto& cols = cursor.Columns();
    if (cols.empty())
        return;
    for (std::size_t i = 0; i < cols.size(); ++i)
        out << (i ? "\t" : "") << cols[i].name;
    out << '\n';
    while (cursor.Next()) {
        for (std::size_t i = 0; i < cols.size(); ++i)
            out << (i ? "\t" : "") << TsvValue(cursor.Value(static_cast<int>(i)));
        out << '\n';
    }
}

} // namespace korva::db
