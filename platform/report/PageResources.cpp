#include "platform/report/PageResources.h"

#include <cmath>

namespace korva::report {

namespace {
// Metrics depend on the device's dpi; this one has the measuring dpi.
const QPaintDevice* MeasuringDevice()
{
    static const QImage device = [] {
        QImage im(1, 1, QImage::Format_RGB32);
        const int dpm = static_cast<int>(std::lround(kMeasureDpi / 0.0254));
        im.setDotsPerMeterX(dpm);
        im.setDotsPerMeterY(dpm);
        return im;
    }();
    return &device;
}
} // namespace

int PageResources::InternFont(const FontSpec& spec)
{
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].spec == spec)
            return static_cast<int>(i);
    QFont f(spec.family);
    f.setPointSizeF(spec.sizePt);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    // Hinting would fit glyphs to a pixel grid that differs per device.
    f.setHintingPreference(QFont::PreferNoHinting);
    QFontMetricsF m(f, MeasuringDevice());
    fonts_.push_back(Entry{spec, f, m, m.ascent() / kMeasurePxPerMm, m.lineSpacing() / kMeasurePxPerMm});
    return static_cast<int>(fonts_.size() - 1);
}

double PageResources::TextWidthMm(int font, const QString& text) const
{
    return fonts_.at(static_cast<std::size_t>(font)).metrics.horizontalAdvance(text) / kMeasurePxPerMm;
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
