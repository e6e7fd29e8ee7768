#include "platform/report/CheckBox.h"

#include <algorithm>

namespace korva::report {

void CheckBox::Draw(LayoutContext& ctx, double x, double y) const
{
    const double side = std::min(frame.width, frame.height);
    ctx.page->AddCheckBox(RectMM{x, y + (frame.height - side) / 2, side, side}, checked);
}

} // namespace korva::report
