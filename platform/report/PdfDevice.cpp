#include "platform/report/PdfDevice.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"
#include "platform/report/PageRenderer.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace korva::report {

namespace {

// The PDF writer's output, passed on to the file being replaced; its write
// faults are kept there and reported when the file is committed.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(AtomicFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        file_.Write(std::string_view(data, static_cast<std::size_t>(len)));
        return file_.Failed() ? -1 : len;
    }

private:
    AtomicFile& file_;
};

} // namespace

PdfDevice::PdfDevice(std::string path, int resolutionDpi) : path_(std::move(path)), requested_(resolutionDpi) {}

PdfDevice::~PdfDevice()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PdfDevice::Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources)
{
    resources_ = std::move(resources);
    file_ = std::make_unique<AtomicFile>(path_);
    device_ = std::make_unique<AtomicFileDevice>(*file_);
    writer_ = std::make_unique<QPdfWriter>(device_.get());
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
    if (file_) {
        // Everything is in the file once the writer is gone.
        painter_.reset();
        writer_.reset();
        device_.reset();
        const auto file = std::move(file_);
        file->Commit();
    }
}

} // namespace korva::report
