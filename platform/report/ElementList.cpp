#include "platform/report/ElementList.h"

namespace korva::report {

bool ElementList::HasFlow() const
{
    for (const auto& e : items_)
        if (e->visible && e->IsFlow())
            return true;
    return false;
}

Element* ElementList::FindByName(const std::string& name) const
{
    for (const auto& e : items_)
        if (Element* found = e->FindByName(name))
            return found;
    return nullptr;
}

} // namespace korva::report
