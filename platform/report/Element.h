#pragma once
// Base of everything placed in a band or a region. The frame is in
// millimetres within the owner. Most elements draw at once where their band
// lands ("static"); subreports and the regions holding them print in the
// flow of the page and may continue on later pages ("flow").
#include "platform/report/LayoutContext.h"
#include "platform/report/ReportTypes.h"

#include <string>

namespace korva::report {

class Generator;

class Element {
public:
    explicit Element(const RectMM& frame = {}) : frame(frame) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    std::string name;
    RectMM frame;
    bool visible = true;

    // A flow element may start a fixed gap below wherever another flow
    // element of the same owner ended, instead of at its own top.
    const Element* placedBelow = nullptr;
    double gapBelow = 0;
    void PlaceBelow(const Element& other, double gapMm) { placedBelow = &other; gapBelow = gapMm; }

    // Height the element takes when drawn; growing text says more than its frame.
    virtual double NeededHeight(const LayoutContext&) const { return frame.height; }
    // Draws with its top-left corner at (x, y) on the context's page.
    virtual void Draw(LayoutContext& ctx, double x, double y) const = 0;

    virtual bool IsFlow() const { return false; }
    // Prints from `at` (its own top) through the generator; returns where it ended.
    virtual Cursor Flow(Generator& gen, Cursor at, double x) const;

    // Depth-first search by name in this element and what it holds.
    virtual Element* FindByName(const std::string& n) { return n == name ? this : nullptr; }
};

} // namespace korva::report
