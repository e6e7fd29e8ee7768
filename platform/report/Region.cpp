#include "platform/report/Region.h"

#include "platform/report/Generator.h"

#include <algorithm>

namespace korva::report {

double Region::NeededHeight(const LayoutContext& ctx) const
{
    if (!stretch)
        return frame.height;
    double bottom = 0;
    for (const auto& e : elements.Items())
        if (e->visible)
            bottom = std::max(bottom, e->frame.top + e->NeededHeight(ctx));
    return bottom;
}

void Region::Draw(LayoutContext& ctx, double x, double y) const
{
    for (const auto& e : elements.Items())
        if (e->visible)
            e->Draw(ctx, x + e->frame.left, y + e->frame.top);
}

Cursor Region::Flow(Generator& gen, Cursor at, double x) const
{
    return gen.FlowElements(elements, at, x, frame.height, stretch ? Generator::Fill::Content : Generator::Fill::AtLeastDesigned);
}

Element* Region::FindByName(const std::string& n)
{
    if (n == name)
        return this;
    return elements.FindByName(n);
}

} // namespace korva::report
