#pragma once
// A banded report: page set-up, page header and footer, and the body that
// walks the master pipeline (title, groups, detail, summary), plus the
// output device chosen by name.
//
//   Report r;                                   // Letter, 6.35 mm margins
//   r.pageHeader.height = 20;
//   r.pageHeader.Add<Label>("Title", RectMM{0, 0, 50, 6}, FontSpec{"Arial", 14, true});
//   r.body.pipeline = &rows;
//   r.body.detail.height = 4;
//   r.body.detail.Add<DataField>(&rows, "VALUE", RectMM{0, 0, 30, 4}).format = "##,#0.00";
//   r.BeforePrint = [](Report& rep) { ... fill labels ... };
//   auto pages = r.GeneratePages();             // for the viewer and tests
//   r.deviceType = "PDFFile"; r.outputFileName = "/tmp/x.pdf"; r.Print();
//
// Page header and footer are drawn when a page starts (their page number is
// that page's).
// Devices: "Screen" hands fresh pages to the attached viewers (or to the
// screen hook the UI layer installs), "Printer" prints through QPrinter after
// the print dialog when showPrintDialog is set, "PDFFile" writes
// outputFileName. BeforePrint runs once per generation, before the first page.
#include "platform/report/Band.h"
#include "platform/report/PageList.h"
#include "platform/report/PageSetup.h"
#include "platform/report/ReportBody.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva::report {

class PageViewer;

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup setup = PageSetup::Letter();
    Band pageHeader;
    Band pageFooter;
    ReportBody body;
    std::function<void(Report&)> BeforePrint;
    // Called as each page begins (its number, from 1): a caller shows its
    // progress here and may end the generation by throwing.
    std::function<void(int page)> OnPageStart;

    std::string deviceType = "Screen"; // "Screen", "Printer" or "PDFFile"
    std::string outputFileName;        // the PDF file of "PDFFile"
    bool showPrintDialog = true;

    void Print();
    // Generates for the viewers attached to this report; pages handed to
    // UsePreparedPages are shown instead, once.
    void PrintToDevices();
    // Pages generated beforehand (a run that shows its progress while it
    // makes them) for the next PrintToDevices.
    void UsePreparedPages(std::shared_ptr<PageList> pages) { prepared_ = std::move(pages); }
    std::shared_ptr<PageList> GeneratePages();
    void Generate(PageSink& sink);

    Element* FindByName(const std::string& name) const;
    // Throws EInvalidOperation when there is no element of that name and kind.
    template <class T>
    T& ElementByName(const std::string& name) const
    {
        if (T* e = dynamic_cast<T*>(FindByName(name)))
            return *e;
        throwMissing(name);
    }

    // Viewers register themselves (PageViewer::SetReport).
    void AttachViewer(PageViewer* viewer);
    void DetachViewer(PageViewer* viewer);
    // What "Screen" does when no viewer is attached (the preview window of the UI layer).
    static void SetScreenHook(std::function<void(Report&)> hook);

private:
    [[noreturn]] static void throwMissing(const std::string& name);
    std::vector<PageViewer*> viewers_;
    std::shared_ptr<PageList> prepared_;
};

} // namespace korva::report
