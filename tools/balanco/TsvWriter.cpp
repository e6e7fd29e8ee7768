#include "tools/balanco/TsvWriter.h"

#include "platform/db/TsvWriter.h"

namespace korva::tools {

namespace {

std::string cell(const db::Field& f)
{
    if (f.IsNull())
        return {};
    switch (f.DataType()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
        return db::TsvValue(Variant::FromDouble(f.AsFloat()));
    case db::FieldType::DateTime:
        return db::TsvValue(Variant(f.AsDateTime()));
    default:
        return db::TsvValue(Variant::FromString(f.AsString()), db::TsvText::Blanked);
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
