#include "framework/print/ToolGlyphs.h"

#include "platform/ui/SpeedButton.h"

#include <QPainter>
#include <algorithm>
#include <QPainterPath>
#include <QPolygonF>

namespace korva::print {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kDark(64, 64, 64);

// A triangle pointing left or right inside the box, for the page buttons.
void triangle(QPainter& p, const QRectF& box, bool pointLeft)
{
    QPolygonF t;
    if (pointLeft)
        t << QPointF(box.left(), box.center().y()) << box.topRight() << box.bottomRight();
    else
        t << box.topLeft() << QPointF(box.right(), box.center().y()) << box.bottomLeft();
    p.drawPolygon(t);
}

} // namespace

QPixmap DrawGlyph(Glyph glyph, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const double m = s / 8.0; // margin
    QPen pen(kDark, std::max(1.0, s / 14.0));
    p.setPen(pen);

    switch (glyph) {
    case Glyph::Preview: {
        // A magnifying glass over a sheet.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(m, m, s * 0.55, s * 0.7));
        p.setBrush(QColor(200, 220, 255));
        const QRectF lens(s * 0.38, s * 0.34, s * 0.36, s * 0.36);
        p.drawEllipse(lens);
        QPen handle(kNavy, std::max(1.5, s / 8.0));
        p.setPen(handle);
        p.drawLine(lens.bottomRight() - QPointF(s * 0.05, s * 0.05), QPointF(s - m, s - m));
        break;
    }
    case Glyph::Print: {
        // A printer: paper on top, body, paper out at the front.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, m, s * 0.44, s * 0.3));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(m, s * 0.38, s - 2 * m, s * 0.34), s / 16, s / 16);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, s * 0.6, s * 0.44, s * 0.28));
        break;
    }
    case Glyph::Export: {
        // A sheet with an arrow leaving it.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(m, m, s * 0.5, s * 0.75));
        QPen arrow(QColor(0, 128, 0), std::max(1.5, s / 9.0));
        p.setPen(arrow);
        p.drawLine(QPointF(s * 0.4, s * 0.5), QPointF(s - m, s * 0.5));
        p.drawLine(QPointF(s - m, s * 0.5), QPointF(s * 0.72, s * 0.32));
        p.drawLine(QPointF(s - m, s * 0.5), QPointF(s * 0.72, s * 0.68));
        break;
    }
    case Glyph::Send: {
        // An envelope.
        p.setBrush(QColor(255, 250, 220));
        const QRectF env(m, s * 0.25, s - 2 * m, s * 0.5);
        p.drawRect(env);
        p.drawLine(env.topLeft(), QPointF(env.center().x(), env.center().y() + s * 0.05));
        p.drawLine(env.topRight(), QPointF(env.center().x(), env.center().y() + s * 0.05));
        break;
    }
    case Glyph::Exit: {
        // An open door with an arrow going out.
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(m, m, s * 0.45, s - 2 * m));
        QPen arrow(QColor(192, 0, 0), std::max(1.5, s / 9.0));
        p.setPen(arrow);
        p.drawLine(QPointF(s * 0.45, s * 0.5), QPointF(s - m, s * 0.5));
        p.drawLine(QPointF(s - m, s * 0.5), QPointF(s * 0.74, s * 0.3));
        p.drawLine(QPointF(s - m, s * 0.5), QPointF(s * 0.74, s * 0.7));
        break;
    }
    case Glyph::Find: {
        // A magnifying glass alone.
        p.setBrush(QColor(200, 220, 255));
        const QRectF lens(m, m, s * 0.55, s * 0.55);
        p.drawEllipse(lens);
        p.setPen(QPen(kNavy, std::max(1.5, s / 8.0)));
        p.drawLine(lens.bottomRight() - QPointF(s * 0.08, s * 0.08), QPointF(s - m, s - m));
        break;
    }
    case Glyph::Details: {
        // A sheet with lines of text.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(m, m, s - 2 * m, s - 2 * m));
        p.setPen(QPen(kNavy, std::max(1.0, s / 14.0)));
        for (int i = 1; i <= 3; ++i)
            p.drawLine(QPointF(s * 0.28, s * (0.2 + 0.2 * i)), QPointF(s * 0.72, s * (0.2 + 0.2 * i)));
        break;
    }
    case Glyph::Chart: {
        // Three bars.
        p.setBrush(QColor(0, 128, 0));
        const double w = (s - 2 * m) / 4;
        const double heights[] = {0.4, 0.7, 0.55};
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(m + i * w * 1.3, s - m - s * heights[i], w, s * heights[i]));
        break;
    }
    case Glyph::Folder: {
        // A yellow folder with its tab.
        p.setBrush(QColor(240, 200, 80));
        QPolygonF f;
        f << QPointF(m, s * 0.25) << QPointF(s * 0.4, s * 0.25) << QPointF(s * 0.48, s * 0.35)
          << QPointF(s - m, s * 0.35) << QPointF(s - m, s - m * 1.5) << QPointF(m, s - m * 1.5);
        p.drawPolygon(f);
        break;
    }
    case Glyph::FirstPage:
    case Glyph::PriorPage:
    case Glyph::NextPage:
    case Glyph::LastPage: {
        const bool left = glyph == Glyph::FirstPage || glyph == Glyph::PriorPage;
        const bool bar = glyph == Glyph::FirstPage || glyph == Glyph::LastPage;
        p.setPen(Qt::NoPen);
        p.setBrush(kNavy);
        const double h = s * 0.5;
        const double top = (s - h) / 2;
        if (bar) {
            const double w = std::max(1.0, s / 10.0);
            const double x = left ? s * 0.25 : s * 0.75 - w;
            p.drawRect(QRectF(x, top, w, h));
            triangle(p, QRectF(left ? s * 0.25 + w : s * 0.3, top, s * 0.4 - w, h), left);
        } else {
            triangle(p, QRectF(s * 0.32, top, s * 0.36, h), left);
        }
        break;
    }
    }
    return pm;
}

void StyleToolbarButton(ui::SpeedButton& button, const char* name, const QString& caption, const QString& hint,
                        Glyph glyph)
{
    button.setObjectName(QString::fromLatin1(name));
    button.SetCaption(caption);
    button.SetHint(hint);
    button.SetGlyph(DrawGlyph(glyph, 10));
    button.SetFlat(true);
    button.SetBoldNavyCaption(true);
    // A 26-pixel button holds the picture and the caption only without the
    // style's own padding.
    button.setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    QFont f = button.font();
    f.setPixelSize(11);
    button.setFont(f);
}

} // namespace korva::print
