#pragma once
// When the dialect converts a value on its way, decided once from the types
// the resolver inferred; each emitter only spells the conversion it is told.
#include "server/Adapter.h"
#include "server/adapter/Ast.h"
#include "server/adapter/Builtins.h"

namespace korva::server::adapter {

enum class Conversion {
    None,         // the value as it is
    Null,         // NULL, or '' (the dialect has no empty text)
    ToNumber,     // text read as a number in the session's formats
    ToDate,       // text read as a date in the session's formats
    NumberToText, // a number written in the session's formats
    DateToText    // a date written in the session's formats
};

bool IsEmptyLiteral(const Expr& e);

// The first of two types that is known.
ValueType FirstKnown(ValueType a, ValueType b);

// Full conversion of a value to a type: the results of decode, nvl and case,
// the text operands of || and LIKE.
Conversion Cast(const Expr& e, ValueType target);
// The dialect's implicit conversion of an operand compared or combined with
// a partner of another type: text (and a bind, which may arrive as text)
// towards a number or a date.
Conversion Implicit(const Expr& e, ValueType partner);
// A value stored into a column of the given type; a bind of unknown type is
// read by the column's type, as the server does.
Conversion Store(const Expr& e, ValueType column);
// The same for a value of which only the type is known (a column of the
// query of an INSERT ... SELECT).
Conversion StoreType(ValueType from, ValueType to);
// An argument of a built-in function, by how the function reads it.
Conversion ForArgument(const Expr& e, Arg kind);

} // namespace korva::server::adapter
