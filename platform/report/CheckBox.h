#pragma once
// A check box drawn in black: a square as high as the frame (or as wide,
// whichever is less) at the frame's left, vertically centred, ticked or empty.
#include "platform/report/Element.h"

namespace korva::report {

class CheckBox : public Element {
public:
    explicit CheckBox(const RectMM& frame, bool checked = false) : Element(frame), checked(checked) {}

    bool checked;

    void Draw(LayoutContext& ctx, double x, double y) const override;
};

} // namespace korva::report
