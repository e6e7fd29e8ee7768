#pragma once
// Small value types every part of the report engine shares: fonts, alignment
// and the unit conversions. Definitions are in millimetres; text is measured
// with float metrics at a fixed 1200 dpi whatever the device, so screen,
// printer and PDF all break lines and pages at the same places.
#include <QString>

namespace korva::report {

constexpr double kMmPerInch = 25.4;
constexpr int kMeasureDpi = 1200;
constexpr double kMeasurePxPerMm = kMeasureDpi / kMmPerInch;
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
