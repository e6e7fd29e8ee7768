#pragma once
// Lays a report out into pages. It walks the main body's pipeline, prints
// bands where the flow of the page stands, starts a new page (page header,
// page footer) when a band does not fit, and lets subreports and regions
// continue over pages. Each page goes to the sink as soon as nothing can
// draw on it any more, so a long report needs memory only for the pages its
// sink keeps.
#include "platform/report/LayoutContext.h"
#include "platform/report/PageSink.h"

#include <deque>
#include <memory>
#include <vector>

namespace korva::report {

class Band;
class DataPipeline;
class ElementList;
class Report;
class ReportBody;

class Generator {
public:
    enum class Fill {
        AtLeastDesigned, // bands and fixed regions: never shorter than designed
        Content          // stretching regions: end where the content ends
    };

    Generator(const Report& report, PageSink& sink, TDateTime printTime);
    void Run();

    // Used by flow elements.
    Cursor PrintBody(const ReportBody& body, Cursor at, double x);
    // With a pipeline, the band prints row `row` of it: the pages get a
    // RowMark where it lands.
    Cursor PrintBand(const Band& band, Cursor at, double x, const DataPipeline* pipeline = nullptr, int row = 0);
    Cursor FlowElements(const ElementList& elements, Cursor at, double x, double designedHeight, Fill fill);
    LayoutContext& ContextFor(int page);
    Cursor NewPage(Cursor from);
    double BodyTop() const { return bodyTop_; }
    double BodyBottom() const { return bodyBottom_; }

private:
    Page& PageAt(int index);
    void FlushBefore(int index);
    void DrawStatic(const ElementList& elements, int page, double x, double y);
    double GrownHeight(const ElementList& elements, double designedHeight);
    double StaticBottom(const ElementList& elements);
    Cursor PrintSplitBand(const Band& band, Cursor at, double x);
    void MarkRow(const ElementList& elements, Cursor from, Cursor to, double x, const DataPipeline* pipeline, int row);
    void PrintGroupBands(const ReportBody& body, std::size_t from, bool headers, Cursor& c, double x);

    const Report& report_;
    PageSink& sink_;
    std::shared_ptr<PageResources> resources_;
    LayoutContext ctx_;
    std::deque<Page> open_;
    int firstOpen_ = 0;
    std::vector<int> openStarts_;
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
};

} // namespace korva::report
