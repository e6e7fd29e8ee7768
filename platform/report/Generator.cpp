#include "platform/report/Generator.h"

#include "platform/report/Report.h"
#include "platform/report/TextBlock.h"

#include <algorithm>
#include <stdexcept>

namespace korva::report {

namespace {
constexpr double kEps = 1e-6;
}

Generator::Generator(const Report& report, PageSink& sink, TDateTime printTime)
    : report_(report), sink_(sink), resources_(std::make_shared<PageResources>()), ctx_(*resources_)
{
    ctx_.printTime = printTime;
    const PageSetup& s = report_.setup;
    bodyTop_ = s.marginTop + (report_.pageHeader.visible ? report_.pageHeader.height : 0);
    bodyBottom_ = s.PageHeight() - s.marginBottom - (report_.pageFooter.visible ? report_.pageFooter.height : 0);
}

void Generator::Run()
{
    const PageSetup& s = report_.setup;
    sink_.Begin(s, resources_);
    DataPipeline* master = report_.body.pipeline;
    if (master) {
        master->First();
        if (master->Eof()) {
            // Nothing to report: one blank sheet, not even the page header.
            sink_.AddPage(Page(1, s.PageWidth(), s.PageHeight()));
            sink_.End();
            return;
        }
    }
    PageAt(0);
    PrintBody(report_.body, Cursor{0, bodyTop_}, s.marginLeft);
    FlushBefore(firstOpen_ + static_cast<int>(open_.size()));
    sink_.End();
}

Page& Generator::PageAt(int index)
{
    if (index < firstOpen_)
        throw std::logic_error("report page already handed to its device");
    const PageSetup& s = report_.setup;
    while (firstOpen_ + static_cast<int>(open_.size()) <= index) {
        const int number = firstOpen_ + static_cast<int>(open_.size()) + 1;
        if (report_.OnPageStart)
            report_.OnPageStart(number);
        open_.emplace_back(number, s.PageWidth(), s.PageHeight());
        const int idx = number - 1;
        if (report_.pageHeader.visible)
            DrawStatic(report_.pageHeader.elements, idx, s.marginLeft, s.marginTop);
        if (report_.pageFooter.visible)
            DrawStatic(report_.pageFooter.elements, idx, s.marginLeft, bodyBottom_);
        // Only pages where an open subreport or region started may still be drawn on.
        int limit = idx;
        for (int start : openStarts_)
            limit = std::min(limit, start);
        FlushBefore(limit);
    }
    return open_.at(static_cast<std::size_t>(index - firstOpen_));
}

void Generator::FlushBefore(int index)
{
    while (!open_.empty() && firstOpen_ < index) {
        open_.front().Seal();
        sink_.AddPage(std::move(open_.front()));
        open_.pop_front();
        ++firstOpen_;
    }
}

LayoutContext& Generator::ContextFor(int page)
{
    ctx_.page = &PageAt(page);
    ctx_.pageNumber = page + 1;
    return ctx_;
}

Cursor Generator::NewPage(Cursor from)
{
    PageAt(from.page + 1);
    return Cursor{from.page + 1, bodyTop_};
}

void Generator::DrawStatic(const ElementList& elements, int page, double x, double y)
{
    LayoutContext& ctx = ContextFor(page);
    for (const auto& e : elements.Items())
        if (e->visible && !e->IsFlow())
            e->Draw(ctx, x + e->frame.left, y + e->frame.top);
}

double Generator::GrownHeight(const ElementList& elements, double designedHeight)
{
    double growth = 0;
    for (const auto& e : elements.Items())
        if (e->visible && !e->IsFlow())
            growth = std::max(growth, e->NeededHeight(ctx_) - e->frame.height);
    return designedHeight + growth;
}

double Generator::StaticBottom(const ElementList& elements)
{
    double bottom = 0;
    for (const auto& e : elements.Items())
        if (e->visible && !e->IsFlow())
            bottom = std::max(bottom, e->frame.top + e->NeededHeight(ctx_));
    return bottom;
}

void Generator::MarkRow(const ElementList& elements, Cursor from, Cursor to, double x, const DataPipeline* pipeline, int row)
{
    // Across the band's elements, from where it starts to where it ends, on
    // every page it covers.
    double left = -1, right = -1;
    for (const auto& e : elements.Items())
        if (e->visible) {
            left = left < 0 ? e->frame.left : std::min(left, e->frame.left);
            right = std::max(right, e->frame.left + e->frame.width);
        }
    if (left < 0 || !(to.page > from.page || to.y > from.y + kEps))
        return;
    for (int page = from.page; page <= to.page; ++page) {
        const double top = page == from.page ? from.y : bodyTop_;
        const double bottom = page == to.page ? to.y : bodyBottom_;
        if (bottom > top + kEps && page >= firstOpen_)
            PageAt(page).AddRowMark(RectMM{x + left, top, right - left, bottom - top}, pipeline, row);
    }
}

Cursor Generator::PrintBand(const Band& band, Cursor at, double x, const DataPipeline* pipeline, int row)
{
    if (!band.visible)
        return at;
    if (band.elements.HasFlow()) {
        const Cursor end = FlowElements(band.elements, at, x, band.height, Fill::AtLeastDesigned);
        if (pipeline) {
            // The band moves to the next page when its top part did not fit.
            Cursor from = at;
            if (end.page > at.page && at.y + StaticBottom(band.elements) > bodyBottom_ + kEps && at.y > bodyTop_ + kEps)
                from = Cursor{at.page + 1, bodyTop_};
            MarkRow(band.elements, from, end, x, pipeline, row);
        }
        return end;
    }
    const double h = GrownHeight(band.elements, band.height);
    if (at.y + h > bodyBottom_ + kEps) {
        // Taller than any page: its text continues on the next pages.
        if (h > bodyBottom_ - bodyTop_ + kEps) {
            for (const auto& e : band.elements.Items())
                if (auto* tb = dynamic_cast<const TextBlock*>(e.get()); tb && tb->visible && tb->stretch)
                    return PrintSplitBand(band, at, x);
        }
        if (at.y > bodyTop_ + kEps)
            at = NewPage(at);
    }
    DrawStatic(band.elements, at.page, x, at.y);
    if (pipeline)
        MarkRow(band.elements, at, Cursor{at.page, at.y + h}, x, pipeline, row);
    return Cursor{at.page, at.y + h};
}

Cursor Generator::FlowElements(const ElementList& elements, Cursor at, double x, double designedHeight, Fill fill)
{
    std::vector<const Element*> flows;
    double firstFlowTop = -1;
    for (const auto& e : elements.Items())
        if (e->visible && e->IsFlow()) {
            flows.push_back(e.get());
            if (!e->placedBelow && (firstFlowTop < 0 || e->frame.top < firstFlowTop))
                firstFlowTop = e->frame.top;
        }
    const double staticBottom = StaticBottom(elements);
    // What precedes the first flowing element must fit on the page it starts on.
    const double topNeed = std::max(staticBottom, firstFlowTop);
    if (at.y + topNeed > bodyBottom_ + kEps && at.y > bodyTop_ + kEps)
        at = NewPage(at);

    openStarts_.push_back(at.page);
    DrawStatic(elements, at.page, x, at.y);
    Cursor end{at.page, at.y + staticBottom};

    std::vector<std::pair<const Element*, Cursor>> ends;
    auto endOf = [&](const Element* e) -> const Cursor* {
        for (const auto& [el, c] : ends)
            if (el == e)
                return &c;
        return nullptr;
    };
    // Anchored elements wait for their anchor; an anchor outside this owner counts as absent.
    std::vector<const Element*> pending = flows;
    bool force = false; // a cycle of anchors: print the next one where it stands
    while (!pending.empty()) {
        bool progressed = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const Element* f = *it;
            const bool anchorHere = !force && f->placedBelow &&
                                    std::find(flows.begin(), flows.end(), f->placedBelow) != flows.end();
            const Cursor* anchorEnd = anchorHere ? endOf(f->placedBelow) : nullptr;
            if (anchorHere && !anchorEnd) {
                ++it;
                continue;
            }
            force = false;
            Cursor start{at.page, at.y + f->frame.top};
            if (anchorEnd) {
                start = Cursor{anchorEnd->page, anchorEnd->y + f->gapBelow};
                if (start.y > bodyBottom_ - kEps)
                    start = NewPage(start);
            }
            const Cursor e = f->Flow(*this, start, x + f->frame.left);
            ends.emplace_back(f, e);
            // A band keeps the room its design left below a stretching element;
            // what is placed below that element follows the element itself.
            Cursor padded = e;
            if (fill == Fill::AtLeastDesigned) {
                const double pad = designedHeight - (f->frame.top + f->frame.height);
                if (pad > 0)
                    padded.y = std::min(e.y + pad, bodyBottom_);
            }
            end = std::max(end, padded);
            it = pending.erase(it);
            progressed = true;
        }
        force = !progressed;
    }
    if (fill == Fill::AtLeastDesigned && end.page == at.page)
        end.y = std::max(end.y, at.y + designedHeight);
    openStarts_.pop_back();
    return end;
}

Cursor Generator::PrintSplitBand(const Band& band, Cursor at, double x)
{
    std::vector<const TextBlock*> blocks;
    LayoutContext& first = ContextFor(at.page);
    for (const auto& e : band.elements.Items()) {
        if (!e->visible || e->IsFlow())
            continue;
        auto* tb = dynamic_cast<const TextBlock*>(e.get());
        if (tb && tb->stretch)
            blocks.push_back(tb);
        else
            e->Draw(first, x + e->frame.left, at.y + e->frame.top);
    }
    Cursor end{at.page, std::min(at.y + band.height, bodyBottom_)};
    for (const TextBlock* tb : blocks) {
        const QStringList lines = tb->Lines(ctx_);
        const double lh = tb->LineHeight(ctx_);
        Cursor c{at.page, at.y + tb->frame.top};
        qsizetype done = 0;
        while (done < lines.size()) {
            qsizetype fit = 0;
            while (done + fit < lines.size() && c.y + (fit + 1) * lh <= bodyBottom_ + kEps)
                ++fit;
            if (fit == 0 && c.y <= bodyTop_ + kEps)
                fit = 1; // a line taller than the page still prints
            if (fit > 0) {
                tb->DrawLines(ContextFor(c.page), x + tb->frame.left, c.y, lines, done, fit);
                done += fit;
                c.y += static_cast<double>(fit) * lh;
            }
            if (done < lines.size())
                c = NewPage(c);
        }
        const double pad = std::max(0.0, band.height - (tb->frame.top + tb->frame.height));
        end = std::max(end, Cursor{c.page, std::min(c.y + pad, bodyBottom_)});
    }
    return end;
}

void Generator::PrintGroupBands(const ReportBody& body, std::size_t from, bool headers, Cursor& c, double x)
{
    const std::size_t n = body.groups.size();
    if (headers) {
        for (std::size_t i = from; i < n; ++i)
            c = PrintBand(body.groups[i]->header, c, x);
    } else {
        for (std::size_t i = n; i > from; --i)
            c = PrintBand(body.groups[i - 1]->footer, c, x);
    }
}

Cursor Generator::PrintBody(const ReportBody& body, Cursor at, double x)
{
    DataPipeline* p = body.pipeline;
    if (p)
        p->First();
    Cursor c = PrintBand(body.title, at, x);
    if (!p || !p->Eof()) {
        const std::size_t n = body.groups.size();
        std::vector<bool> breaks(n);
        std::vector<Variant> keys(n);
        bool anyBreaks = false;
        for (std::size_t i = 0; i < n; ++i) {
            breaks[i] = body.groups[i]->CanBreak();
            if (breaks[i]) {
                keys[i] = body.groups[i]->pipeline->FieldValue(body.groups[i]->breakField);
                anyBreaks = true;
            }
        }
        PrintGroupBands(body, 0, true, c, x);
        RowSnapshot snapshot;
        for (int row = 0;; ++row) {
            c = PrintBand(body.detail, c, x, p, row);
            if (!p)
                break;
            if (anyBreaks) {
                // A footer after a break shows the group's last row, which the walk is about to leave.
                snapshot.pipeline = p;
                snapshot.values.clear();
                for (const std::string& f : p->FieldNames())
                    snapshot.values.emplace_back(f, p->FieldValue(f));
            }
            p->Next();
            if (p->Eof())
                break;
            std::size_t level = n;
            for (std::size_t i = 0; i < n && level == n; ++i)
                if (breaks[i] && !(body.groups[i]->pipeline->FieldValue(body.groups[i]->breakField) == keys[i]))
                    level = i;
            if (level < n) {
                const RowSnapshot* saved = ctx_.snapshot;
                ctx_.snapshot = &snapshot;
                PrintGroupBands(body, level, false, c, x);
                ctx_.snapshot = saved;
                for (std::size_t i = level; i < n; ++i)
                    if (breaks[i])
                        keys[i] = body.groups[i]->pipeline->FieldValue(body.groups[i]->breakField);
                PrintGroupBands(body, level, true, c, x);
            }
        }
        PrintGroupBands(body, 0, false, c, x);
    }
    return PrintBand(body.summary, c, x);
}

} // namespace korva::report
