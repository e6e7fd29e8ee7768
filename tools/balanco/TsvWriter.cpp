#include "tools/balanco/TsvWriter.h"

#include "platform/core/SysUtils.h"

#include <cmath>
#include <cstdio>

namespace korva::tools {

std::string PlainNumber(double v)
{
    if (v == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {
        const int digits = std::max(0, 14 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
        std::snprintf(buf, sizeof buf, "%.*f", digits, v);
        s = buf;
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
    }
    return s;
}

namespace {

std::string cell(const db::Field& f)
{
    if (f.IsNull())
        return {};
    switch (f.DataType()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
        return PlainNumber(f.AsFloat());
    case db::FieldType::DateTime:
        return FormatDateTime("yyyy-mm-dd hh:nn:ss", f.AsDateTime());
    default: {
        std::string s = f.AsString();
        for (char& c : s)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        return s;
    }
    }
}

} // namespace

void WriteTsvSection(std::ostream& out, const std::string& name, db::Query& q)
{
    out << '[' << name << "]\n";
    for (int i = 0; i < q.FieldCount(); ++i)
        out << (i ? "\t" : "") << q.Fields(i).FieldName();
    out << '\n';
    for (q.First(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            out << (i ? "\t" : "") << cell(q.Fields(i));
        out << '\n';
    }
}

} // namespace korva::tools
