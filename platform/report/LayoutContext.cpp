#include "platform/report/LayoutContext.h"

#include "platform/core/SysUtils.h"

namespace korva::report {

Variant LayoutContext::Value(const DataPipeline* pipeline, const std::string& field) const
{
    if (!pipeline)
        return Variant();
    if (snapshot && snapshot->pipeline == pipeline)
        for (const auto& [name, value] : snapshot->values)
            if (SameText(name, field))
                return value;
    return pipeline->FieldValue(field);
}

} // namespace korva::report
