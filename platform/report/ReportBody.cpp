#include "platform/report/ReportBody.h"

namespace korva::report {

Group& ReportBody::AddGroup(DataPipeline* breakPipeline, const std::string& breakField)
{
    groups.push_back(std::make_unique<Group>(breakPipeline, breakField));
    return *groups.back();
}

Element* ReportBody::FindByName(const std::string& name) const
{
    for (const Band* b : {&title, &detail, &summary})
        if (Element* e = b->FindByName(name))
            return e;
    for (const auto& g : groups) {
        if (Element* e = g->header.FindByName(name))
            return e;
        if (Element* e = g->footer.FindByName(name))
            return e;
    }
    return nullptr;
}

} // namespace korva::report
