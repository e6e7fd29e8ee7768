#pragma once
// Values between the database layer and PostgreSQL's text forms: a bound
// value becomes a typed text parameter, a result's text becomes the variant
// the dialect gives (numbers as doubles, dates as date-times).
#include "platform/core/Variant.h"
#include "server/Adapter.h"

#include <libpq-fe.h>

#include <string>

namespace korva::server::pg {

struct BoundValue {
    Oid type = 0;      // 0: NULL of a type the statement decides
    bool null = true;
    std::string text;
    ValueType kind = ValueType::Unknown;
};

// Empty text and Empty are NULL, as the dialect has no empty text.
BoundValue Bind(const Variant& v);

// A result's text of a column of the given type (the dialect's, else the
// column's PostgreSQL type decides).
Variant FromText(const char* text, int length, ValueType type, Oid column);

// The dialect's type of a PostgreSQL type name or OID.
ValueType TypeOfName(const std::string& dataType);
ValueType TypeOfOid(Oid oid);

} // namespace korva::server::pg
