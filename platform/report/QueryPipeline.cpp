#include "platform/report/QueryPipeline.h"

#include "platform/db/Query.h"

namespace korva::report {

void QueryPipeline::First()
{
    cache_.clear();
    if (query_.Active())
        query_.First();
}

void QueryPipeline::Next()
{
    if (query_.Active())
        query_.Next();
}

bool QueryPipeline::Eof() const
{
    return !query_.Active() || query_.Eof();
}

bool QueryPipeline::IsEmpty()
{
    return !query_.Active() || query_.IsEmpty();
}

db::Field* QueryPipeline::field(const std::string& name) const
{
    if (!query_.Active())
        return nullptr;
    auto it = cache_.find(name);
    if (it != cache_.end())
        return it->second;
    db::Field* f = query_.FindField(name);
    cache_.emplace(name, f);
    return f;
}

bool QueryPipeline::FieldExists(const std::string& name) const
{
    return field(name) != nullptr;
}

Variant QueryPipeline::FieldValue(const std::string& name) const
{
    db::Field* f = field(name);
    if (!f || query_.IsEmpty())
        return Variant();
    return f->AsVariant();
}

std::vector<std::string> QueryPipeline::FieldNames() const
{
    std::vector<std::string> names;
    if (!query_.Active())
        return names;
    for (int i = 0; i < query_.FieldCount(); ++i)
        names.push_back(query_.Fields(i).FieldName());
    return names;
}

} // namespace korva::report
