#pragma once
// One drawing operation of a generated page, in millimetres from the top-left
// corner of the sheet. Kept small: a page of a long listing holds thousands.
//
//   Text     a[0..3] frame (left, top, width, height), a[4] x where the text
//            starts (alignment applied), a[5] baseline; `res` font index;
//            flag Clip when the text is wider than its frame.
//   Line     a[0..3] x1, y1, x2, y2; a[4] pen width.
//   Rect     a[0..3] frame; a[4] pen width; flags Fill and Outline;
//            `color` fill, `color2` outline.
//   Image    a[0..3] target frame; `res` image index.
//   CheckBox a[0..3] frame; flag Checked.
#include <QRgb>
#include <QString>

#include <cstdint>

namespace korva::report {

enum class OpKind : std::uint8_t { Text, Line, Rect, Image, CheckBox };

struct DrawOp {
    enum Flag : std::uint8_t { Clip = 1, Fill = 2, Outline = 4, Checked = 8 };

    OpKind kind = OpKind::Text;
    std::uint8_t flags = 0;
    std::uint16_t res = 0;
    QRgb color = 0xff000000;
    QRgb color2 = 0xff000000;
    float a[6] = {0, 0, 0, 0, 0, 0};
    QString text;

    bool Has(Flag f) const { return (flags & f) != 0; }
    double Left() const { return a[0]; }
    double Top() const { return a[1]; }
    double Width() const { return a[2]; }
    double Height() const { return a[3]; }
    double TextX() const { return a[4]; }
    double Baseline() const { return a[5]; }
};

} // namespace korva::report
