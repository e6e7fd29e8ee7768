#include "platform/report/PageViewer.h"

#include "platform/report/PageList.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace korva::report {

PageViewer::PageViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    viewport()->setMouseTracking(true); // the row under the mouse is marked before any click
}

PageViewer::~PageViewer()
{
    if (report_)
        report_->DetachViewer(this);
}

void PageViewer::SetReport(Report* report)
{
    if (report_ == report)
        return;
    if (report_)
        report_->DetachViewer(this);
    report_ = report;
    if (report_)
        report_->AttachViewer(this);
}

void PageViewer::SetPages(std::shared_ptr<const PageList> pages)
{
    markRow(nullptr);
    pages_ = std::move(pages);
    page_ = 0;
    showPage(1);
    updateScrollBars();
    viewport()->update();
}

int PageViewer::PageCount() const
{
    return pages_ ? pages_->Count() : 0;
}

void PageViewer::FirstPage() { showPage(1); }
void PageViewer::PriorPage() { showPage(page_ - 1); }
void PageViewer::NextPage() { showPage(page_ + 1); }
void PageViewer::LastPage() { showPage(PageCount()); }
void PageViewer::GotoPage(int pageNo) { showPage(pageNo); }

void PageViewer::showPage(int pageNo)
{
    const int count = PageCount();
    const int target = count == 0 ? 0 : std::clamp(pageNo, 1, count);
    const QString status = count == 0 ? QString() : QStringLiteral("Página %1 de %2").arg(target).arg(count);
    if (target != page_) {
        markRow(nullptr);
        page_ = target;
        updateScrollBars();
        verticalScrollBar()->setValue(0);
        viewport()->update();
        if (OnPageChange)
            OnPageChange(*this);
    }
    setStatus(status);
}

void PageViewer::setStatus(const QString& text)
{
    if (text == status_)
        return;
    status_ = text;
    if (OnStatusChange)
        OnStatusChange(*this);
}

void PageViewer::SetZoomSetting(ZoomSetting setting)
{
    zoomSetting_ = setting;
    updateScrollBars();
    viewport()->update();
}

void PageViewer::SetZoomPercentage(int percent)
{
    percent_ = std::max(1, percent);
    zoomSetting_ = ZoomSetting::Percentage;
    updateScrollBars();
    viewport()->update();
}

QSizeF PageViewer::pageSizeMm() const
{
    if (pages_ && page_ > 0)
        return QSizeF(pages_->At(page_ - 1).WidthMm(), pages_->At(page_ - 1).HeightMm());
    if (pages_)
        return QSizeF(pages_->Setup().PageWidth(), pages_->Setup().PageHeight());
    return QSizeF(215.9, 279.4);
}

double PageViewer::PixelsPerMm() const
{
    const double real = logicalDpiX() / kMmPerInch;
    const QSizeF mm = pageSizeMm();
    const double availW = std::max(1, viewport()->width() - 2 * deadSpace);
    const double availH = std::max(1, viewport()->height() - 2 * deadSpace);
    switch (zoomSetting_) {
    case ZoomSetting::PageWidth:
        return availW / mm.width();
    case ZoomSetting::WholePage:
        return std::min(availW / mm.width(), availH / mm.height());
    case ZoomSetting::Percentage:
        break;
    }
    return real * percent_ / 100.0;
}

int PageViewer::ZoomPercentage() const
{
    return static_cast<int>(std::lround(PixelsPerMm() / (logicalDpiX() / kMmPerInch) * 100.0));
}

int PageViewer::ClientHeight() const { return viewport()->height(); }
int PageViewer::ClientWidth() const { return viewport()->width(); }

void PageViewer::updateScrollBars()
{
    // Whole-page and page-width zooms depend on the viewport, which the
    // scroll bars themselves change; two passes settle it.
    for (int pass = 0; pass < 2; ++pass) {
        const double s = PixelsPerMm();
        const QSizeF mm = pageSizeMm();
        const int w = static_cast<int>(std::ceil(mm.width() * s)) + 2 * deadSpace;
        const int h = static_cast<int>(std::ceil(mm.height() * s)) + 2 * deadSpace;
        horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
    }
}

void PageViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (!pages_ || page_ == 0)
        return;
    const double s = PixelsPerMm();
    const QRectF sheet = sheetRect();
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(sheet, pageColor);
    painter.translate(sheet.topLeft());
    if (marked_) {
        // Under the text, so the line stays readable.
        const RectMM& f = marked_->frame;
        const QRectF r(f.left * s, f.top * s, f.width * s, f.height * s);
        painter.fillRect(r, QColor(0, 120, 215, 40));
        painter.setPen(QColor(0, 120, 215));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    PageRenderer::Render(painter, pages_->At(page_ - 1), pages_->Resources(), s);
}

QRectF PageViewer::sheetRect() const
{
    const double s = PixelsPerMm();
    const QSizeF mm = pageSizeMm();
    const double w = mm.width() * s;
    const double h = mm.height() * s;
    double left = deadSpace - horizontalScrollBar()->value();
    if (w + 2 * deadSpace < viewport()->width())
        left = (viewport()->width() - w) / 2;
    const double top = deadSpace - verticalScrollBar()->value();
    return QRectF(left, top, w, h);
}

QPointF PageViewer::SheetPointAt(QPoint viewportPos) const
{
    const QRectF sheet = sheetRect();
    const double s = PixelsPerMm();
    return QPointF((viewportPos.x() - sheet.left()) / s, (viewportPos.y() - sheet.top()) / s);
}

const RowMark* PageViewer::OpenableRowAt(QPoint viewportPos) const
{
    if (!OnRowOpen || !pages_ || page_ == 0)
        return nullptr;
    const QPointF mm = SheetPointAt(viewportPos);
    const RowMark* m = pages_->At(page_ - 1).RowMarkAt(mm.x(), mm.y());
    return m && (!CanOpenRow || CanOpenRow(*m)) ? m : nullptr;
}

void PageViewer::markRow(const RowMark* mark)
{
    if (mark == marked_)
        return;
    marked_ = mark;
    viewport()->setCursor(mark ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void PageViewer::scrollContentsBy(int dx, int dy)
{
    markRow(nullptr); // what was under the mouse moved away
    QAbstractScrollArea::scrollContentsBy(dx, dy);
}

void PageViewer::mouseMoveEvent(QMouseEvent* event)
{
    markRow(OpenableRowAt(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PageViewer::leaveEvent(QEvent* event)
{
    markRow(nullptr);
    QAbstractScrollArea::leaveEvent(event);
}

void PageViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (const RowMark* m = OpenableRowAt(event->position().toPoint())) {
        markRow(m);
        const RowMark chosen = *m; // the handler may show another page
        OnRowOpen(chosen);
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

bool PageViewer::OpenMarkedRow()
{
    if (!marked_ || !OnRowOpen)
        return false;
    const RowMark chosen = *marked_;
    OnRowOpen(chosen);
    return true;
}

void PageViewer::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OpenMarkedRow())
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

bool PageViewer::Print(bool showDialog)
{
    if (!pages_ || pages_->IsEmpty())
        return false;
    return PrinterDevice::PrintPages(*pages_, showDialog);
}

} // namespace korva::report
