#include "platform/report/PageViewer.h"

#include "platform/report/PageList.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"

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
    const QSizeF mm = pageSizeMm();
    const double w = mm.width() * s;
    const double h = mm.height() * s;
    double left = deadSpace - horizontalScrollBar()->value();
    if (w + 2 * deadSpace < viewport()->width())
        left = (viewport()->width() - w) / 2;
    const double top = deadSpace - verticalScrollBar()->value();
    const QRectF sheet(left, top, w, h);
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(sheet, pageColor);
    painter.translate(sheet.topLeft());
    PageRenderer::Render(painter, pages_->At(page_ - 1), pages_->Resources(), s);
}

bool PageViewer::Print(bool showDialog)
{
    if (!pages_ || pages_->IsEmpty())
        return false;
    return PrinterDevice::PrintPages(*pages_, showDialog);
}

} // namespace korva::report
