#pragma once
// A single line of text in a frame: labels, data fields and system values.
// The text is never wrapped; wider than its frame it is cut at the frame's
// edges, standing where its alignment puts it (a right-aligned amount keeps
// its last digits and loses its first). With auto width the frame takes the
// text's width, keeping its left edge (left aligned), its right edge (right
// aligned) or its centre; `growToText` does so only for a text wider than
// the frame.
#include "platform/report/Element.h"

#include <QRgb>
#include <QString>

namespace korva::report {

class TextElement : public Element {
public:
    TextElement(const RectMM& frame, const FontSpec& font, Align align) : Element(frame), font(font), align(align) {}

    FontSpec font;
    Align align = Align::Left;
    bool autoWidth = false;
    bool growToText = false;
    QRgb color = 0xff000000;

    virtual QString Text(const LayoutContext& ctx) const = 0;
    void Draw(LayoutContext& ctx, double x, double y) const override;

protected:
    int FontIndex(PageResources& res) const;

private:
    mutable const PageResources* cachedFor_ = nullptr;
    mutable int cachedFont_ = -1;
};

} // namespace korva::report
