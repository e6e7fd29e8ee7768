#pragma once
// Rows that share the value of a break field, with a header before them and
// a footer after them. A group whose field no pipeline provides never
// breaks: its header prints before the first row and its footer once after
// the last row.
#include "platform/report/Band.h"
#include "platform/report/DataPipeline.h"

#include <string>

namespace korva::report {

class Group {
public:
    Group(DataPipeline* pipeline, std::string breakField) : pipeline(pipeline), breakField(std::move(breakField)) {}

    DataPipeline* pipeline;
    std::string breakField;
    Band header;
    Band footer;

    bool CanBreak() const { return pipeline && pipeline->FieldExists(breakField); }
};

} // namespace korva::report
