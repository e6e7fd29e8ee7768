#include "platform/report/PrinterDevice.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"
#include "platform/report/PageList.h"
#include "platform/report/PageRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace korva::report {

namespace {
PrinterDevice::DialogHook& Hook()
{
    static PrinterDevice::DialogHook hook;
    return hook;
}

void ApplySetup(QPrinter& printer, const PageSetup& setup)
{
    const QPageSize size(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size,
                                      setup.orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                                 : QPageLayout::Landscape,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setDocName(QString::fromStdString(setup.documentName));
}
} // namespace

void PrinterDevice::SetDialogHook(DialogHook hook)
{
    Hook() = std::move(hook);
}

bool PrinterDevice::RunDialog(QPrinter& printer)
{
    if (Hook())
        return Hook()(printer);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

PrinterDevice::PrinterDevice(const PageSetup& setup) : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    ApplySetup(*printer_, setup);
}

PrinterDevice::~PrinterDevice()
{
    // Gone before End: the generation failed or was cancelled, and the
    // printer gets none of its pages.
    if (painter_ && painter_->isActive()) {
        printer_->abort();
        painter_->end();
    }
}

bool PrinterDevice::Prepare(bool showDialog)
{
    if (showDialog && !RunDialog(*printer_))
        return false;
    if (printer_->printRange() == QPrinter::PageRange) {
        from_ = printer_->fromPage();
        to_ = printer_->toPage();
    }
    return true;
}

void PrinterDevice::Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources)
{
    resources_ = std::move(resources);
    // The dialog may have changed the paper; the report's own set-up wins for the layout.
    printer_->setFullPage(true);
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (printer_->docName().isEmpty())
        printer_->setDocName(QString::fromStdString(setup.documentName));
    // A paper narrower than the layout (A4 for a report laid out on Letter)
    // would cut the right edge off: the whole page shrinks to the paper, its
    // proportions kept. A paper as wide or wider prints the layout at its
    // size, and so does one that differs by less than a millimetre: a layout
    // measured a hair off its named paper (the listing's A4) is that paper.
    const QRectF paper = printer_->pageLayout().fullRect(QPageLayout::Millimeter);
    scale_ = 1.0;
    if (paper.width() + 1.0 < setup.PageWidth())
        scale_ = std::min(paper.width() / setup.PageWidth(), paper.height() / setup.PageHeight());
    // Printing to a file chosen in the dialog replaces that file only when
    // every page is written, as the PDF export does: a report that fails
    // half-way leaves the user's earlier file as it was.
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        file_ = std::make_unique<AtomicFile>(printer_->outputFileName().toStdString());
        printer_->setOutputFileName(QString::fromStdString(file_->WorkPath()));
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        if (file_)
            throw EFileError("Could not write the PDF file " + file_->TargetPath());
        throw Exception("Could not start printing on " + printer_->printerName().toStdString());
    }
}

void PrinterDevice::AddPage(Page&& page)
{
    if (!painter_ || !painter_->isActive())
        throw EInvalidOperation("Printer device used before Begin");
    if ((from_ > 0 && page.Number() < from_) || (to_ > 0 && page.Number() > to_))
        return;
    if (printed_ > 0)
        printer_->newPage();
    // Full-page mode: the painter's origin is the sheet's corner, like the page's.
    PageRenderer::Render(*painter_, page, *resources_, printer_->resolution() / kMmPerInch * scale_);
    ++printed_;
}

void PrinterDevice::End()
{
    if (painter_ && painter_->isActive() && !painter_->end() && file_)
        throw EFileError("Could not write the PDF file " + file_->TargetPath());
    if (file_) {
        printer_->setOutputFileName(QString::fromStdString(file_->TargetPath()));
        file_->Commit();
        file_.reset();
    }
}

bool PrinterDevice::PrintPages(const PageList& pages, bool showDialog)
{
    PrinterDevice device(pages.Setup());
    if (!device.Prepare(showDialog))
        return false;
    pages.Replay(device);
    return true;
}

} // namespace korva::report
