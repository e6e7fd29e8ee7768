#include "platform/report/Box.h"

namespace korva::report {

void Box::Draw(LayoutContext& ctx, double x, double y) const
{
    if (!fill && !outline)
        return;
    ctx.page->AddRect(RectMM{x, y, frame.width, frame.height}, fill,
                      outline ? std::optional<QRgb>(outlineColor) : std::nullopt, PointsToMm(outlinePt));
}

} // namespace korva::report
