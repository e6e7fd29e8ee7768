#include "platform/core/Variant.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"

#include <cmath>
#include <limits>

namespace korva {

Currency Currency::FromDouble(double v)
{
    Currency c;
    c.scaled = std::llround(v * 10000.0);
    return c;
}


#define KORVA_VARIANT_SIGNED(NAME, KIND, TYPE) \
    Variant Variant::NAME(TYPE v) { Variant r; r.kind_ = VarKind::KIND; r.num_.i = v; return r; }
#define KORVA_VARIANT_UNSIGNED(NAME, KIND, TYPE) \
    Variant Variant::NAME(TYPE v) { Variant r; r.kind_ = VarKind::KIND; r.num_.u = v; return r; }

KORVA_VARIANT_SIGNED(FromSmallInt, SmallInt, std::int16_t)
KORVA_VARIANT_SIGNED(FromInteger, Integer, std::int32_t)
KORVA_VARIANT_SIGNED(FromInt64, Int64, std::int64_t)
KORVA_VARIANT_SIGNED(FromShortInt, ShortInt, std::int8_t)
KORVA_VARIANT_UNSIGNED(FromByte, Byte, std::uint8_t)
KORVA_VARIANT_UNSIGNED(FromWord, Word, std::uint16_t)
KORVA_VARIANT_UNSIGNED(FromLongWord, LongWord, std::uint32_t)
KORVA_VARIANT_UNSIGNED(FromUInt64, UInt64, std::uint64_t)
#undef KORVA_VARIANT_SIGNED
#undef KORVA_VARIANT_UNSIGNED

Variant Variant::Null() { Variant r; r.kind_ = VarKind::Null; return r; }
Variant Variant::FromSingle(float v) { Variant r; r.kind_ = VarKind::Single; r.num_.d = v; return r; }
Variant Variant::FromDouble(double v) { Variant r; r.kind_ = VarKind::Double; r.num_.d = v; return r; }
Variant Variant::FromCurrency(Currency v) { Variant r; r.kind_ = VarKind::Currency; r.num_.i = v.scaled; return r; }
Variant Variant::FromDate(TDateTime v) { Variant r; r.kind_ = VarKind::Date; r.num_.d = v.value; return r; }
Variant Variant::FromString(std::string v) { Variant r; r.kind_ = VarKind::String; r.text_ = std::move(v); return r; }
Variant Variant::FromUString(std::string v) { Variant r; r.kind_ = VarKind::UString; r.text_ = std::move(v); return r; }
Variant Variant::FromOleStr(std::string v) { Variant r; r.kind_ = VarKind::OleStr; r.text_ = std::move(v); return r; }
Variant Variant::FromBoolean(bool v) { Variant r; r.kind_ = VarKind::Boolean; r.num_.i = v ? 1 : 0; return r; }
Variant Variant::FromBlob(std::string bytes) { Variant r; r.kind_ = VarKind::Blob; r.text_ = std::move(bytes); return r; }
Variant Variant::FromArray(std::vector<Variant> items)
{
    Variant r;
    r.kind_ = VarKind::Array;
    r.array_ = std::make_shared<std::vector<Variant>>(std::move(items));
    return r;
}

bool Variant::IsIntegral() const
{
    switch (kind_) {
    case VarKind::SmallInt: case VarKind::Integer: case VarKind::Int64: case VarKind::ShortInt:
    case VarKind::Byte: case VarKind::Word: case VarKind::LongWord: case VarKind::UInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::IsNumeric() const
{
    return IsIntegral() || kind_ == VarKind::Single || kind_ == VarKind::Double || kind_ == VarKind::Currency;
}

double Variant::AsDouble() const
{
    switch (kind_) {
    case VarKind::Empty: return 0.0;
    case VarKind::Null: throw EConvertError("Could not convert variant of type (Null) into type (Double)");
    case VarKind::SmallInt: case VarKind::Integer: case VarKind::Int64: case VarKind::ShortInt: case VarKind::Boolean:
        return static_cast<double>(num_.i);
    case VarKind::Byte: case VarKind::Word: case VarKind::LongWord: case VarKind::UInt64:
        return static_cast<double>(num_.u);
    case VarKind::Single: case VarKind::Double: case VarKind::Date:
        return num_.d;
    case VarKind::Currency: return static_cast<double>(num_.i) / 10000.0;
    case VarKind::String: case VarKind::UString: case VarKind::OleStr: {
        auto d = TryStrToFloat(text_);
        if (!d)
            throw EConvertError("'" + text_ + "' is not a valid floating point value");
        return *d;
    }
    default:
        throw EConvertError(std::string("Could not convert variant of type (") + VarKindName(kind_) + ") into type (Double)");
    }
}

std::int64_t Variant::AsInt64() const
{
    if (IsIntegral() || kind_ == VarKind::Boolean)
        return (kind_ == VarKind::Byte || kind_ == VarKind::Word || kind_ == VarKind::LongWord || kind_ == VarKind::UInt64)
                   ? static_cast<std::int64_t>(num_.u)
                   : num_.i;
    if (IsText()) {
        auto v = TryStrToInt64(text_);
        if (!v)
            throw EConvertError("'" + text_ + "' is not a valid integer value");
        return *v;
    }
    const double d = AsDouble();
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw EConvertError("Invalid variant operation");
    // Banker's rounding, as the system rounds a float assigned to an integer.
    return static_cast<std::int64_t>(std::nearbyint(d));
}

std::int32_t Variant::AsInteger() const
{
    const std::int64_t v = AsInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw EConvertError("Integer overflow");
    return static_cast<std::int32_t>(v);
}

TDateTime Variant::AsDateTime() const
{
    if (IsText()) {
        auto d = TryStrToDateTime(text_);
        if (!d)
            throw EConvertError("'" + text_ + "' is not a valid date");
        return *d;
    }
    return TDateTime(AsDouble());
}

bool Variant::AsBoolean() const
{
    if (kind_ == VarKind::Boolean)
        return num_.i != 0;
    if (IsText()) {
        if (SameText(text_, "true")) return true;
        if (SameText(text_, "false")) return false;
    }
    return AsDouble() != 0.0;
}

std::string Variant::AsString() const
{
    switch (kind_) {
    case VarKind::Empty: case VarKind::Null: return {};
    case VarKind::String: case VarKind::UString: case VarKind::OleStr: case VarKind::Blob: return text_;
    case VarKind::Boolean: return num_.i ? "True" : "False";
    case VarKind::Date: return DateTimeToStr(TDateTime(num_.d));
    case VarKind::Single: case VarKind::Double: case VarKind::Currency: return FloatToStr(AsDouble());
    case VarKind::Array: throw EConvertError("Could not convert variant of type (Array) into type (String)");
    default: return IntToStr(AsInt64());
    }
}

const std::vector<Variant>& Variant::AsArray() const
{
    if (kind_ != VarKind::Array)
        throw EConvertError("Variant is not an array");
    return *array_;
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case VarKind::Empty: case VarKind::Null: return true;
    case VarKind::String: case VarKind::UString: case VarKind::OleStr: case VarKind::Blob: return a.text_ == b.text_;
    case VarKind::Single: case VarKind::Double: case VarKind::Date: return a.num_.d == b.num_.d;
    case VarKind::Array: return *a.array_ == *b.array_;
    default: return a.num_.i == b.num_.i;
    }
}

const char* VarKindName(VarKind k)
{
    switch (k) {
    case VarKind::Empty: return "Empty";
    case VarKind::Null: return "Null";
    case VarKind::SmallInt: return "SmallInt";
    case VarKind::Integer: return "Integer";
    case VarKind::Int64: return "Int64";
    case VarKind::ShortInt: return "ShortInt";
    case VarKind::Byte: return "Byte";
    case VarKind::Word: return "Word";
    case VarKind::LongWord: return "LongWord";
    case VarKind::UInt64: return "UInt64";
    case VarKind::Single: return "Single";
    case VarKind::Double: return "Double";
    case VarKind::Currency: return "Currency";
    case VarKind::Date: return "Date";
    case VarKind::String: return "String";
    case VarKind::UString: return "UnicodeString";
    case VarKind::OleStr: return "OleStr";
    case VarKind::Boolean: return "Boolean";
    case VarKind::Array: return "Array";
    case VarKind::Blob: return "Blob";
    }
    return "Unknown";
}

} // namespace korva
