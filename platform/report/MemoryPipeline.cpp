#include "platform/report/MemoryPipeline.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"

namespace korva::report {

MemoryPipeline::MemoryPipeline(std::vector<std::string> fields) : fields_(std::move(fields)) {}

void MemoryPipeline::AddRow(std::vector<Variant> values)
{
    if (values.size() != fields_.size())
        throw EInvalidOperation("Row has " + IntToStr(static_cast<std::int64_t>(values.size())) + " values for " +
                                IntToStr(static_cast<std::int64_t>(fields_.size())) + " fields");
    rows_.push_back(std::move(values));
}

void MemoryPipeline::First()
{
    current_ = 0;
    eof_ = rows_.empty();
}

void MemoryPipeline::Next()
{
    if (eof_)
        return;
    if (current_ + 1 < rows_.size())
        ++current_;
    else
        eof_ = true; // the last row stays current
}

int MemoryPipeline::indexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (SameText(fields_[i], name))
            return static_cast<int>(i);
    return -1;
}

Variant MemoryPipeline::FieldValue(const std::string& name) const
{
    const int i = indexOf(name);
    if (i < 0 || rows_.empty())
        return Variant();
    return rows_[current_][static_cast<std::size_t>(i)];
}

} // namespace korva::report
