#pragma once
// The elements a band or a region owns, in the order they were added (the
// order they are drawn).
#include "platform/report/Element.h"

#include <memory>
#include <vector>

namespace korva::report {

class ElementList {
public:
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        items_.push_back(std::move(p));
        return ref;
    }
    const std::vector<std::unique_ptr<Element>>& Items() const { return items_; }
    bool HasFlow() const;
    Element* FindByName(const std::string& name) const;

private:
    std::vector<std::unique_ptr<Element>> items_;
};

} // namespace korva::report
