#pragma once
// A rule along one edge of its frame, its thickness in points.
#include "platform/report/Element.h"

#include <QRgb>

namespace korva::report {

class Line : public Element {
public:
    enum class Position { Top, Bottom, Left, Right };

    explicit Line(const RectMM& frame, double thicknessPt = 0.75, Position position = Position::Top)
        : Element(frame), thicknessPt(thicknessPt), position(position)
    {
    }

    double thicknessPt;
    Position position;
    QRgb color = 0xff000000;

    void Draw(LayoutContext& ctx, double x, double y) const override;
};

} // namespace korva::report
