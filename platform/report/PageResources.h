#pragma once
// Fonts and pictures that the pages of one generation share. A drawing
// operation names them by index, so a page holds no font or image of its
// own and a long report keeps one QFont per distinct font.
#include "platform/report/ReportTypes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <cstddef>
#include <vector>

namespace korva::report {

class PageResources {
public:
    // Same font description, same index. Fonts are sized in points; widths come from the 1200 dpi metrics.
    int InternFont(const FontSpec& spec);
    int FontCount() const { return static_cast<int>(fonts_.size()); }
    const FontSpec& Spec(int font) const { return fonts_.at(static_cast<std::size_t>(font)).spec; }
    const QFont& Font(int font) const { return fonts_.at(static_cast<std::size_t>(font)).font; }
    double AscentMm(int font) const { return fonts_.at(static_cast<std::size_t>(font)).ascentMm; }
    double LineHeightMm(int font) const { return fonts_.at(static_cast<std::size_t>(font)).lineHeightMm; }
    double TextWidthMm(int font, const QString& text) const;

    // Same picture (by Qt's cache key), same index.
    int InternImage(const QImage& image);
    const QImage& Image(int index) const { return images_.at(static_cast<std::size_t>(index)); }

    std::size_t MemoryBytes() const;

private:
    struct Entry {
        FontSpec spec;
        QFont font;
        QFontMetricsF metrics;
        double ascentMm;
        double lineHeightMm;
    };
    std::vector<Entry> fonts_;
    std::vector<QImage> images_;
};

} // namespace korva::report
