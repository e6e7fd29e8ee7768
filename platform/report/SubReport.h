#pragma once
// A child report over its own pipeline, printed in the flow of its owner's
// page: its rows continue on the next page when the page is full, under the
// repeated page header of the main report and above its page footer.
// Positions inside are in the subreport's own band coordinates.
#include "platform/report/ReportBody.h"

namespace korva::report {

class SubReport : public Element {
public:
    explicit SubReport(const RectMM& frame, DataPipeline* pipeline = nullptr) : Element(frame) { body.pipeline = pipeline; }

    ReportBody body;

    void Draw(LayoutContext&, double, double) const override {}
    bool IsFlow() const override { return true; }
    Cursor Flow(Generator& gen, Cursor at, double x) const override;
    Element* FindByName(const std::string& n) override;
};

} // namespace korva::report
