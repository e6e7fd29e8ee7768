#pragma once
// The tagged value that crosses the database layer. It keeps the kinds that
// the shared routines distinguish (a 16-bit integer is not a 32-bit one).
#include "platform/core/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva {

// Fixed point with four decimals, stored as the scaled integer.
struct Currency {
    std::int64_t scaled = 0;
    static Currency FromDouble(double v);
    double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

enum class VarKind {
    Empty,      // never assigned
    Null,       // SQL NULL
    SmallInt,   // 16-bit signed
    Integer,    // 32-bit signed
    Int64,      // 64-bit signed
    ShortInt,   // 8-bit signed
    Byte,       // 8-bit unsigned
    Word,       // 16-bit unsigned
    LongWord,   // 32-bit unsigned
    UInt64,     // 64-bit unsigned
    Single,
    Double,
    Currency,
    Date,
    String,     // 8-bit text (UTF-8)
    UString,    // 16-bit text; held as UTF-8 here, the kind is what matters
    OleStr,     // automation string
    Boolean,
    Array,
    Blob        // raw bytes (images)
};

class Variant {
public:
    Variant() = default; // Empty
    static Variant Null();
    static Variant FromSmallInt(std::int16_t v);
    static Variant FromInteger(std::int32_t v);
    static Variant FromInt64(std::int64_t v);
    static Variant FromShortInt(std::int8_t v);
    static Variant FromByte(std::uint8_t v);
    static Variant FromWord(std::uint16_t v);
    static Variant FromLongWord(std::uint32_t v);
    static Variant FromUInt64(std::uint64_t v);
    static Variant FromSingle(float v);
    static Variant FromDouble(double v);
    static Variant FromCurrency(Currency v);
    static Variant FromDate(TDateTime v);
    static Variant FromString(std::string v);
    static Variant FromUString(std::string utf8);
    static Variant FromOleStr(std::string utf8);
    static Variant FromBoolean(bool v);
    static Variant FromArray(std::vector<Variant> items);
    static Variant FromBlob(std::string bytes);

    // Convenience: Variant(12) is a 32-bit integer, Variant(1.5) a double, Variant("x") text.
    Variant(std::int32_t v) : Variant(FromInteger(v)) {}
    Variant(double v) : Variant(FromDouble(v)) {}
    Variant(const char* v) : Variant(FromString(v)) {}
    Variant(std::string v) : Variant(FromString(std::move(v))) {}
    Variant(TDateTime v) : Variant(FromDate(v)) {}
    Variant(bool v) : Variant(FromBoolean(v)) {}

    VarKind Kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == VarKind::Empty; }
    bool IsNull() const { return kind_ == VarKind::Null; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsNumeric() const;   // any integer kind, single, double, currency
    bool IsIntegral() const;  // any integer kind
    bool IsText() const { return kind_ == VarKind::String || kind_ == VarKind::UString || kind_ == VarKind::OleStr; }

    // Conversions; throw EConvertError where the value cannot be read as asked.
    double AsDouble() const;
    std::int64_t AsInt64() const;
    std::int32_t AsInteger() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // Text as the module shows it (regional decimal separator, short date format).
    std::string AsString() const;
    const std::vector<Variant>& AsArray() const;
    const std::string& RawBytes() const { return text_; } // String/UString/OleStr/Blob payload

    friend bool operator==(const Variant& a, const Variant& b);

private:
    VarKind kind_ = VarKind::Empty;
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
    } num_{};
    std::string text_;
    std::shared_ptr<std::vector<Variant>> array_;
};

const char* VarKindName(VarKind k);

} // namespace korva
