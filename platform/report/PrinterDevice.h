#pragma once
// Prints pages on a QPrinter: the system's default printer, the page set-up
// of the report, the document name for the spooler. Prepare() shows the
// print dialog first when asked; the dialog goes through a hook so tests and
// the UI layer can answer it (the default runs Qt's print dialog, with
// printing to a file and page ranges allowed). Pages outside the chosen
// range are skipped as they come. A file chosen in the dialog appears whole
// at End, or not at all. A paper chosen in the dialog narrower than the
// report's gets the whole page scaled down to fit it.
#include "platform/report/PageSink.h"

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace korva {
class AtomicFile;
}

namespace korva::report {

class PageList;

class PrinterDevice : public PageSink {
public:
    using DialogHook = std::function<bool(QPrinter&)>; // true: print
    static void SetDialogHook(DialogHook hook);        // empty restores Qt's dialog
    static bool RunDialog(QPrinter& printer);

    explicit PrinterDevice(const PageSetup& setup);
    ~PrinterDevice() override;

    QPrinter& Printer() { return *printer_; }
    // False when the user cancelled the dialog: print nothing.
    bool Prepare(bool showDialog);

    void Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources) override;
    void AddPage(Page&& page) override;
    void End() override;
    int PagesPrinted() const { return printed_; }

    // Prints already generated pages (the viewer's print command).
    static bool PrintPages(const PageList& pages, bool showDialog);

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<AtomicFile> file_; // printing to a file: replaced at End
    std::shared_ptr<const PageResources> resources_;
    int from_ = 0, to_ = 0; // 0: no limit
    int printed_ = 0;
    double scale_ = 1.0; // the layout on the chosen paper
};

} // namespace korva::report
