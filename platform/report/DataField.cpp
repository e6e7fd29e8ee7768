#include "platform/report/DataField.h"

#include "platform/core/SysUtils.h"

namespace korva::report {

std::string DataField::FormatValue(const Variant& v, const std::string& format)
{
    if (v.IsEmptyOrNull())
        return {};
    if (!format.empty()) {
        if (v.Kind() == VarKind::Date)
            return FormatDateTime(format, v.AsDateTime());
        if (v.IsNumeric())
            return FormatFloat(format, v.AsDouble());
    }
    return v.AsString();
}

QString DataField::Text(const LayoutContext& ctx) const
{
    return QString::fromStdString(FormatValue(ctx.Value(pipeline, field), format));
}

} // namespace korva::report
