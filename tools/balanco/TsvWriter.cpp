#include "tools/balanco/TsvWriter.h"

#include "server/cli/TsvWriter.h"

namespace korva::tools {

namespace {

std::string cell(const db::Field& f)
{
    if (f.IsNull())
        return {};
    switch (f.DataType()) {
    // Numbers and dates as the server's own tool writes them.
    case db::FieldType::Float:
    case db::FieldType::Integer:
        return server::cli::TsvValue(Variant::FromDouble(f.AsFloat()));
    case db::FieldType::DateTime:
        return server::cli::TsvValue(Variant(f.AsDateTime()));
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
