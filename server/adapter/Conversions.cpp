#include "server/adapter/Conversions.h"

namespace korva::server::adapter {

bool IsEmptyLiteral(const Expr& e) { return e.kind == ExprKind::String && e.text.size() == 2; }

ValueType FirstKnown(ValueType a, ValueType b) { return a != ValueType::Unknown ? a : b; }

namespace {

// Between two known types: text towards a number or a date, a number or a
// date towards text. Anything else passes as it is.
Conversion Between(ValueType from, ValueType to)
{
    if (from == ValueType::Text && to == ValueType::Number)
        return Conversion::ToNumber;
    if (from == ValueType::Text && to == ValueType::Date)
        return Conversion::ToDate;
    if (to == ValueType::Text && from == ValueType::Number)
        return Conversion::NumberToText;
    if (to == ValueType::Text && from == ValueType::Date)
        return Conversion::DateToText;
    return Conversion::None;
}

} // namespace

Conversion Cast(const Expr& e, ValueType target)
{
    if (e.kind == ExprKind::Null || IsEmptyLiteral(e))
        return Conversion::Null;
    return Between(e.type, target);
}

Conversion Implicit(const Expr& e, ValueType partner)
{
    if (partner != ValueType::Number && partner != ValueType::Date)
        return Conversion::None;
    if (e.type == ValueType::Text && !IsEmptyLiteral(e))
        return Cast(e, partner);
    if (e.kind == ExprKind::Bind)
        return partner == ValueType::Number ? Conversion::ToNumber : Conversion::ToDate;
    return Conversion::None;
}

Conversion Store(const Expr& e, ValueType column)
{
    if (e.type == ValueType::Unknown && e.kind != ExprKind::Null)
        return StoreType(ValueType::Unknown, column);
    return Cast(e, column);
}

Conversion StoreType(ValueType from, ValueType to)
{
    // A value of unknown type may arrive as text ('12', '1,5').
    return Between(from == ValueType::Unknown ? ValueType::Text : from, to);
}

Conversion ForArgument(const Expr& e, Arg kind)
{
    switch (kind) {
    case Arg::Text: return Cast(e, ValueType::Text);
    case Arg::Number: return Implicit(e, ValueType::Number);
    case Arg::AsWritten: break;
    }
    return Conversion::None;
}

} // namespace korva::server::adapter
