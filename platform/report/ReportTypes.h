#pragma once
// Small value types every part of the report engine shares: fonts, alignment
// and the unit conversions. Definitions are in millimetres; text is measured
// and drawn in "layout units" of 1/7200 inch (a hundredth of a point) so a
// font of any size with two decimals gets an exact pixel size, and screen,
// printer and PDF all break lines at the same places.
#include <QString>

namespace korva::report {

constexpr double kMmPerInch = 25.4;
constexpr double kUnitsPerInch = 7200.0;
constexpr double kUnitsPerMm = kUnitsPerInch / kMmPerInch;
constexpr double kMmPerPoint = kMmPerInch / 72.0;

inline double PointsToMm(double pt) { return pt * kMmPerPoint; }

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double sizePt = 10.0;
    bool bold = false;
    bool italic = false;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class Align { Left, Center, Right };

// A frame in millimetres: left and top within the owner, width and height.
struct RectMM {
    double left = 0, top = 0, width = 0, height = 0;
};

} // namespace korva::report
