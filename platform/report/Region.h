#pragma once
// A frame that holds other elements and stretches to their content. It
// draws no border. Holding a subreport makes it print in the flow of the
// page: it then ends wherever its last content ends, possibly pages later.
#include "platform/report/ElementList.h"

namespace korva::report {

class Region : public Element {
public:
    explicit Region(const RectMM& frame) : Element(frame) {}

    ElementList elements;
    bool stretch = true;

    template <class T, class... Args>
    T& Add(Args&&... args) { return elements.Add<T>(std::forward<Args>(args)...); }

    double NeededHeight(const LayoutContext& ctx) const override;
    void Draw(LayoutContext& ctx, double x, double y) const override;
    bool IsFlow() const override { return elements.HasFlow(); }
    Cursor Flow(Generator& gen, Cursor at, double x) const override;
    Element* FindByName(const std::string& n) override;
};

} // namespace korva::report
