#pragma once
// A horizontal strip of the report: title, page header, detail, group header
// or footer, summary, page footer. Its height is the least it takes; it grows
// to fit a stretching text block or region.
#include "platform/report/ElementList.h"

namespace korva::report {

class Band {
public:
    explicit Band(double heightMm = 0) : height(heightMm) {}

    double height;
    bool visible = true;
    ElementList elements;

    template <class T, class... Args>
    T& Add(Args&&... args) { return elements.Add<T>(std::forward<Args>(args)...); }
    Element* FindByName(const std::string& name) const { return elements.FindByName(name); }
};

} // namespace korva::report
