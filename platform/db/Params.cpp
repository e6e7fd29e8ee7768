/*
 * Finds the bind names in a statement's text and keeps one parameter for each, with the type and
 * value its caller gave it. ParseFrom rebuilds the list from the SQL, the setters fill in the
 * values, and Values hands them over for execution keyed by upper-cased name.
 */
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"

namespace korva::db {

namespace {

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A null says nothing about its type, so the parameter keeps the one it had. The integral test has
// to come first, because the numeric one accepts integers too; a 32-bit 12 gives Integer, a
// currency amount Float.
FieldType TypeOfKind(const Variant& v, FieldType previous)
{
    if (v.IsEmptyOrNull())
        return previous;
    if (v.IsIntegral())
        return FieldType::Integer;
    if (v.IsNumeric())
        return FieldType::Float;
    switch (v.Kind()) {
    case VarKind::Date: return FieldType::DateTime;
    case VarKind::Blob: return FieldType::Blob;
    case VarKind::String: case VarKind::UString: case VarKind::OleStr: return FieldType::String;
    default: return FieldType::Unknown;
    }
}

// The bind names of a statement, in order of first appearance, each once
// (compared without regard to case). Text inside literals, quoted names and
// comments is not looked at, nor are "::" and ":=".
std::vector<std::string> ScanNames(const std::string& sql)
{
    std::vector<std::string> names;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // '' inside a literal is an escaped quote: it simply closes and
            // reopens, so skipping quote to quote reads it correctly.
            const std::size_t close = sql.find(c, i + 1);
            // A literal that is never closed swallows the rest of the text, so no name is taken
            // from it.
            i = close == std::string::npos ? n : close + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t eol = sql.find_first_of("\r\n", i + 2);
            i = eol == std::string::npos ? n : eol + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t close = sql.find("*/", i + 2);
            i = close == std::string::npos ? n : close + 2;
        } else if (c == ':') {
            // Both characters are skipped at once; stepping over just one would make "x::date"
            // yield a bind name "date".
            if (i + 1 < n && (sql[i + 1] == ':' || sql[i + 1] == '=')) {
                i += 2;
                continue;
            }
            std::size_t end = i + 1;
            while (end < n && IsNameChar(sql[end]))
                ++end;
            // A colon with no name character after it adds nothing, but end is still i + 1, so the
            // scan moves on.
            if (end > i + 1) {
                std::string name = sql.substr(i + 1, end - i - 1);
                bool seen = false;
                for (const auto& known : names)
                    if (SameText(known, name)) { seen = true; break; }
                if (!seen)
                    names.push_back(std::move(name));
            }
            i = end;
        } else {
            ++i;
        }
    }
    return names;
}

} // namespace

void Param::SetAsFloat(double v)
{
    type_ = FieldType::Float;
    value_ = Variant::FromDouble(v);
}

void Param::SetAsDateTime(TDateTime v)
{
    type_ = FieldType::DateTime;
    value_ = Variant::FromDate(v);
}

void Param::SetAsInteger(std::int32_t v)
{
    type_ = FieldType::Integer;
    value_ = Variant::FromInteger(v);
}

void Param::SetAsString(const std::string& v)
{
    type_ = FieldType::String;
    value_ = Variant::FromString(v);
}

void Param::SetValue(const Variant& v)
{
    type_ = TypeOfKind(v, type_);
    // Assigning "nothing" is still an assignment: it binds NULL.
    value_ = v.IsEmpty() ? Variant::Null() : v;
}

void Param::Clear()
{
    // Null rather than Empty: the parameter counts as given and binds NULL, and its type stays.
    value_ = Variant::Null();
}

Param* Params::FindParam(const std::string& name)
{
    for (auto& p : items_)
        if (SameText(p->Name(), name))
            return p.get();
    return nullptr;
}

Param& Params::ParamByName(const std::string& name)
{
    if (Param* p = FindParam(name))
        return *p;
    throw EDatabaseError("Parameter '" + name + "' not found");
}

void Params::ParseFrom(const std::string& sql)
{
    std::vector<std::unique_ptr<Param>> fresh;
    for (auto& name : ScanNames(sql)) {
        auto param = std::make_unique<Param>(name);
        // The old list stays in items_ until the loop is done, so a name found in both texts
        // carries its type and value over. A name missing from the new text loses them.
        if (const Param* old = FindParam(name)) {
            param->type_ = old->type_;
            param->value_ = old->value_;
        }
        fresh.push_back(std::move(param));
    }
    items_ = std::move(fresh);
}

ParamValues Params::Values() const
{
    ParamValues values;
    for (const auto& p : items_)
        values[UpperCase(p->Name())] = p->Value();
    return values;
}

} // namespace korva::db
