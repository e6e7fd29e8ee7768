#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"

namespace korva::db {

bool Field::IsNull() const
{
    return owner_->CurrentValue(index_).IsEmptyOrNull();
}

Variant Field::AsVariant() const
{
    const Variant& v = owner_->CurrentValue(index_);
    if (v.IsEmptyOrNull())
        return Variant::Null();
    return converted(v);
}

double Field::AsFloat() const
{
    const Variant& v = owner_->CurrentValue(index_);
    return v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
}

std::int32_t Field::AsInteger() const
{
    const Variant& v = owner_->CurrentValue(index_);
    return v.IsEmptyOrNull() ? 0 : v.AsInteger();
}

std::string Field::AsString() const
{
    const Variant& v = owner_->CurrentValue(index_);
    if (v.IsEmptyOrNull())
        return {};
    // A field reads its value as its own type first, so a number column whose
    // value came back as text still reads with the module's decimal separator.
    return converted(v).AsString();
}

TDateTime Field::AsDateTime() const
{
    const Variant& v = owner_->CurrentValue(index_);
    return v.IsEmptyOrNull() ? TDateTime() : v.AsDateTime();
}

std::string Field::DisplayText() const
{
    const Variant& v = owner_->CurrentValue(index_);
    if (v.IsEmptyOrNull())
        return {};
    switch (info_.type) {
    case FieldType::Float: return format_.empty() ? FloatToStr(v.AsDouble()) : FormatFloat(format_, v.AsDouble());
    case FieldType::DateTime: return DateTimeToStr(v.AsDateTime());
    case FieldType::Integer: return IntToStr(v.AsInt64());
    case FieldType::Blob: return "(BLOB)"; // bytes are not text to show
    default: return v.AsString();
    }
}

// The value as this field's type keeps it. Empty text on a number or date
// field means no value at all.
Variant Field::converted(const Variant& v) const
{
    if (v.IsEmptyOrNull())
        return Variant::Null();
    const bool emptyText = v.IsText() && v.RawBytes().empty();
    switch (info_.type) {
    case FieldType::Float:
        return emptyText ? Variant::Null() : Variant::FromDouble(v.AsDouble());
    case FieldType::Integer:
        return emptyText ? Variant::Null() : Variant::FromInteger(v.AsInteger());
    case FieldType::DateTime:
        return emptyText ? Variant::Null() : Variant::FromDate(v.AsDateTime());
    case FieldType::String:
        return v.Kind() == VarKind::String ? v : Variant::FromString(v.AsString());
    case FieldType::Blob:
        return v.Kind() == VarKind::Blob ? v : Variant::FromBlob(v.AsString());
    default:
        return v;
    }
}

void Field::SetAsFloat(double v) { SetValue(Variant::FromDouble(v)); }
void Field::SetAsInteger(std::int32_t v) { SetValue(Variant::FromInteger(v)); }
void Field::SetAsString(const std::string& v) { SetValue(Variant::FromString(v)); }
void Field::SetAsDateTime(TDateTime v) { SetValue(Variant::FromDate(v)); }

void Field::SetValue(const Variant& v)
{
    // Convert before touching the row, so a value the field cannot hold
    // (EConvertError) leaves the row as it was.
    owner_->SetCurrentValue(index_, converted(v));
}

void Field::Clear()
{
    owner_->SetCurrentValue(index_, Variant::Null());
}

} // namespace korva::db
