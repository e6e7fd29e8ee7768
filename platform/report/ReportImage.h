#pragma once
// A picture in a frame: stretched to the frame (proportions lost) or scaled
// to fit keeping its proportions, centred in the frame. No picture, nothing drawn.
#include "platform/report/Element.h"

#include <QByteArray>
#include <QImage>

namespace korva::report {

class ReportImage : public Element {
public:
    enum class Fit { Stretch, Proportional };

    explicit ReportImage(const RectMM& frame, Fit fit = Fit::Stretch) : Element(frame), fit(fit) {}

    Fit fit;
    bool center = true;
    QImage image;
    int tag = 0; // free for the owner (the logo is loaded once per window)

    // PNG, BMP or any format Qt reads; false (and no picture) when unreadable.
    bool LoadFromBytes(const QByteArray& bytes);
    void Clear() { image = QImage(); }

    void Draw(LayoutContext& ctx, double x, double y) const override;
};

} // namespace korva::report
