#include "platform/report/ReportImage.h"

namespace korva::report {

bool ReportImage::LoadFromBytes(const QByteArray& bytes)
{
    QImage loaded;
    if (!loaded.loadFromData(bytes)) {
        image = QImage();
        return false;
    }
    image = loaded;
    return true;
}

void ReportImage::Draw(LayoutContext& ctx, double x, double y) const
{
    if (image.isNull() || frame.width <= 0 || frame.height <= 0)
        return;
    RectMM target{x, y, frame.width, frame.height};
    if (fit == Fit::Proportional) {
        const double sx = frame.width / image.width();
        const double sy = frame.height / image.height();
        const double s = std::min(sx, sy);
        target.width = image.width() * s;
        target.height = image.height() * s;
        if (center) {
            target.left = x + (frame.width - target.width) / 2;
            target.top = y + (frame.height - target.height) / 2;
        }
    }
    ctx.page->AddImage(target, ctx.resources.InternImage(image));
}

} // namespace korva::report
