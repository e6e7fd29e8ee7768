#include "platform/report/SystemValue.h"

#include "platform/core/SysUtils.h"

namespace korva::report {

QString SystemValue::Text(const LayoutContext& ctx) const
{
    switch (kind) {
    case Kind::PageNumber:
        return QString::number(ctx.pageNumber);
    case Kind::PrintDateTime:
        return QString::fromStdString(
            FormatDateTime(format.empty() ? Settings().shortDateFormat : format, ctx.printTime));
    }
    return {};
}

} // namespace korva::report
