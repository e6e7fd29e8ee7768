#include "platform/report/TextElement.h"

namespace korva::report {

int TextElement::FontIndex(PageResources& res) const
{
    // One lookup per generation, not per row.
    if (cachedFor_ != &res || res.FontCount() <= cachedFont_ || !(res.Spec(cachedFont_) == font)) {
        cachedFont_ = res.InternFont(font);
        cachedFor_ = &res;
    }
    return cachedFont_;
}

void TextElement::Draw(LayoutContext& ctx, double x, double y) const
{
    const QString text = Text(ctx);
    if (text.isEmpty())
        return;
    const int f = FontIndex(ctx.resources);
    const double textWidth = ctx.resources.TextWidthMm(f, text);
    RectMM box{x, y, frame.width, frame.height};
    if (autoWidth || (growToText && textWidth > frame.width)) {
        if (align == Align::Right)
            box.left = x + frame.width - textWidth;
        else if (align == Align::Center)
            box.left = x + (frame.width - textWidth) / 2;
        box.width = textWidth;
    }
    double textX = box.left;
    if (align == Align::Right)
        textX = box.left + box.width - textWidth;
    else if (align == Align::Center)
        textX = box.left + (box.width - textWidth) / 2;
    // Cut only what overflows: most fields fit, and a clip costs every device.
    const bool clip = textWidth > box.width + 1e-6;
    ctx.page->AddText(f, text, box, textX, y + ctx.resources.AscentMm(f), clip, color);
}

} // namespace korva::report
