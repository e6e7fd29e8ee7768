#include "platform/report/Element.h"

#include "platform/report/Generator.h"

namespace korva::report {

Cursor Element::Flow(Generator& gen, Cursor at, double x) const
{
    LayoutContext& ctx = gen.ContextFor(at.page);
    Draw(ctx, x, at.y);
    return Cursor{at.page, at.y + NeededHeight(ctx)};
}

} // namespace korva::report
