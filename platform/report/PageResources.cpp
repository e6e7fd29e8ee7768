#include "platform/report/PageResources.h"

#include <cmath>

namespace korva::report {

int PageResources::InternFont(const FontSpec& spec)
{
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].spec == spec)
            return static_cast<int>(i);
    QFont f(spec.family);
    // Whole layout units for any size given to a hundredth of a point.
    f.setPixelSize(static_cast<int>(std::lround(spec.sizePt * 100.0)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    // Hinting would fit glyphs to a pixel grid that differs per device.
    f.setHintingPreference(QFont::PreferNoHinting);
    QFontMetricsF m(f);
    fonts_.push_back(Entry{spec, f, m, m.ascent() / kUnitsPerMm, m.lineSpacing() / kUnitsPerMm});
    return static_cast<int>(fonts_.size() - 1);
}

double PageResources::TextWidthMm(int font, const QString& text) const
{
    return fonts_.at(static_cast<std::size_t>(font)).metrics.horizontalAdvance(text) / kUnitsPerMm;
}

int PageResources::InternImage(const QImage& image)
{
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (images_[i].cacheKey() == image.cacheKey())
            return static_cast<int>(i);
    images_.push_back(image);
    return static_cast<int>(images_.size() - 1);
}

std::size_t PageResources::MemoryBytes() const
{
    std::size_t n = sizeof(*this) + fonts_.capacity() * sizeof(Entry);
    for (const QImage& im : images_)
        n += static_cast<std::size_t>(im.sizeInBytes());
    return n;
}

} // namespace korva::report
