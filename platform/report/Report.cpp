#include "platform/report/Report.h"

#include "platform/core/Exception.h"
#include "platform/report/Generator.h"
#include "platform/report/PageViewer.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/PrinterDevice.h"

#include <algorithm>
#include <utility>

namespace korva::report {

namespace {
std::function<void(Report&)>& ScreenHook()
{
    static std::function<void(Report&)> hook;
    return hook;
}
} // namespace

Report::Report() = default;

Report::~Report()
{
    for (PageViewer* v : std::vector<PageViewer*>(viewers_))
        v->SetReport(nullptr);
}

void Report::SetScreenHook(std::function<void(Report&)> hook)
{
    ScreenHook() = std::move(hook);
}

void Report::Generate(PageSink& sink)
{
    const TDateTime printTime = Now();
    if (BeforePrint)
        BeforePrint(*this);
    Generator gen(*this, sink, printTime);
    gen.Run();
}

std::shared_ptr<PageList> Report::GeneratePages()
{
    auto pages = std::make_shared<PageList>();
    Generate(*pages);
    return pages;
}

void Report::PrintToDevices()
{
    auto pages = prepared_ ? std::exchange(prepared_, nullptr) : GeneratePages();
    for (PageViewer* v : viewers_)
        v->SetPages(pages);
}

void Report::Print()
{
    if (deviceType == "Screen") {
        if (!viewers_.empty())
            PrintToDevices();
        else if (ScreenHook())
            ScreenHook()(*this);
        else
            throw EInvalidOperation("No screen viewer is attached to the report");
    } else if (deviceType == "Printer") {
        PrinterDevice printer(setup);
        if (!printer.Prepare(showPrintDialog))
            return;
        Generate(printer);
    } else if (deviceType == "PDFFile") {
        if (outputFileName.empty())
            throw EInvalidOperation("No output file name for the PDF file device");
        PdfDevice pdf(outputFileName);
        Generate(pdf);
    } else {
        throw EInvalidOperation("Unknown report device: " + deviceType);
    }
}

Element* Report::FindByName(const std::string& name) const
{
    if (Element* e = pageHeader.FindByName(name))
        return e;
    if (Element* e = pageFooter.FindByName(name))
        return e;
    return body.FindByName(name);
}

void Report::throwMissing(const std::string& name)
{
    throw EInvalidOperation("Report element not found: " + name);
}

void Report::AttachViewer(PageViewer* viewer)
{
    if (std::find(viewers_.begin(), viewers_.end(), viewer) == viewers_.end())
        viewers_.push_back(viewer);
}

void Report::DetachViewer(PageViewer* viewer)
{
    viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), viewer), viewers_.end());
}

} // namespace korva::report
