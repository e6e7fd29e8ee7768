#include "platform/report/Line.h"

namespace korva::report {

void Line::Draw(LayoutContext& ctx, double x, double y) const
{
    const double pen = PointsToMm(thicknessPt);
    const double half = pen / 2; // the stroke stays inside the frame
    switch (position) {
    case Position::Top:
        ctx.page->AddLine(x, y + half, x + frame.width, y + half, pen, color);
        break;
    case Position::Bottom:
        ctx.page->AddLine(x, y + frame.height - half, x + frame.width, y + frame.height - half, pen, color);
        break;
    case Position::Left:
        ctx.page->AddLine(x + half, y, x + half, y + frame.height, pen, color);
        break;
    case Position::Right:
        ctx.page->AddLine(x + frame.width - half, y, x + frame.width - half, y + frame.height, pen, color);
        break;
    }
}

} // namespace korva::report
