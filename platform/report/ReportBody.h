#pragma once
// The part of a report that walks a pipeline: title, groups, detail (once
// per row), summary. The main report and every subreport have one.
// Without a pipeline the detail prints once.
#include "platform/report/Band.h"
#include "platform/report/Group.h"

#include <memory>
#include <vector>

namespace korva::report {

class ReportBody {
public:
    DataPipeline* pipeline = nullptr;
    Band title;
    Band detail;
    Band summary;
    std::vector<std::unique_ptr<Group>> groups; // outermost first

    Group& AddGroup(DataPipeline* breakPipeline, const std::string& breakField);
    Element* FindByName(const std::string& name) const;
};

} // namespace korva::report
