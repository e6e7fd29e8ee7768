#pragma once
// A rectangle, filled or not, with or without an outline.
#include "platform/report/Element.h"

#include <QRgb>

#include <optional>

namespace korva::report {

class Box : public Element {
public:
    explicit Box(const RectMM& frame, std::optional<QRgb> fill = std::nullopt, bool outline = true)
        : Element(frame), fill(fill), outline(outline)
    {
    }

    std::optional<QRgb> fill;
    bool outline;
    QRgb outlineColor = 0xff000000;
    double outlinePt = 0.75;

    void Draw(LayoutContext& ctx, double x, double y) const override;
};

} // namespace korva::report
