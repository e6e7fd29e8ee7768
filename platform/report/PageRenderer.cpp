#include "platform/report/PageRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace korva::report {

namespace {
QRectF Units(const DrawOp& op, double k)
{
    return QRectF(op.a[0] * k, op.a[1] * k, op.a[2] * k, op.a[3] * k);
}
} // namespace

void PageRenderer::Render(QPainter& painter, const Page& page, const PageResources& res, double devicePerMm)
{
    painter.save();
    // Draw in the device's own pixels (fonts in points resolve at its dpi);
    // a zoom other than the device's real size is a scale on top.
    const double k = painter.device()->logicalDpiX() / kMmPerInch;
    if (std::abs(devicePerMm - k) > 1e-9)
        painter.scale(devicePerMm / k, devicePerMm / k);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int currentFont = -1;
    QRgb currentPen = 0;
    bool penSet = false;
    for (const DrawOp& op : page.Ops()) {
        switch (op.kind) {
        case OpKind::Text: {
            if (op.res != currentFont) {
                painter.setFont(res.Font(op.res));
                currentFont = op.res;
            }
            if (!penSet || currentPen != op.color) {
                painter.setPen(QColor::fromRgba(op.color));
                currentPen = op.color;
                penSet = true;
            }
            const QPointF origin(op.a[4] * k, op.a[5] * k);
            if (op.Has(DrawOp::Clip)) {
                painter.save();
                painter.setClipRect(Units(op, k), Qt::IntersectClip);
                painter.drawText(origin, op.text);
                painter.restore();
            } else {
                painter.drawText(origin, op.text);
            }
            break;
        }
        case OpKind::Line: {
            QPen pen(QColor::fromRgba(op.color));
            pen.setWidthF(op.a[4] * k);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            penSet = false;
            painter.drawLine(QPointF(op.a[0] * k, op.a[1] * k),
                             QPointF(op.a[2] * k, op.a[3] * k));
            break;
        }
        case OpKind::Rect: {
            const QRectF r = Units(op, k);
            if (op.Has(DrawOp::Fill))
                painter.fillRect(r, QColor::fromRgba(op.color));
            if (op.Has(DrawOp::Outline)) {
                QPen pen(QColor::fromRgba(op.color2));
                pen.setWidthF(op.a[4] * k);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                penSet = false;
                const double h = op.a[4] * k / 2;
                painter.drawRect(r.adjusted(h, h, -h, -h));
            }
            break;
        }
        case OpKind::Image:
            painter.drawImage(Units(op, k), res.Image(op.res));
            break;
        case OpKind::CheckBox: {
            const QRectF r = Units(op, k);
            const double w = r.width() * 0.08;
            QPen pen(Qt::black);
            pen.setWidthF(w);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            penSet = false;
            painter.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            if (op.Has(DrawOp::Checked)) {
                pen.setWidthF(w * 1.6);
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
                painter.setPen(pen);
                QPainterPath tick;
                tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
                tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.74);
                tick.lineTo(r.left() + r.width() * 0.80, r.top() + r.height() * 0.26);
                painter.drawPath(tick);
            }
            break;
        }
        }
    }
    painter.restore();
}

} // namespace korva::report
