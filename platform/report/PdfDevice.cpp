#include "platform/report/PdfDevice.h"

#include "platform/core/Exception.h"
#include "platform/report/PageRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace korva::report {

PdfDevice::PdfDevice(std::string path, int resolutionDpi) : path_(std::move(path)), requested_(resolutionDpi) {}

PdfDevice::~PdfDevice()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PdfDevice::Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources)
{
    resources_ = std::move(resources);
    writer_ = std::make_unique<QPdfWriter>(QString::fromStdString(path_));
    writer_->setResolution(requested_);
    const QPageSize size(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    writer_->setPageLayout(QPageLayout(size,
                                       setup.orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                                  : QPageLayout::Landscape,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer_->setTitle(QString::fromStdString(setup.documentName));
    writer_->setCreator(QStringLiteral("Korva"));
    resolution_ = writer_->resolution();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get()))
        throw Exception("Could not write the PDF file " + path_);
}

void PdfDevice::AddPage(Page&& page)
{
    if (!painter_ || !painter_->isActive())
        throw EInvalidOperation("PDF device used before Begin");
    if (pages_ > 0)
        writer_->newPage();
    PageRenderer::Render(*painter_, page, *resources_, resolution_ / kMmPerInch);
    ++pages_;
}

void PdfDevice::End()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

} // namespace korva::report
