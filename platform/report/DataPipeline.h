#pragma once
// What the report engine reads from a data set: the current row's fields by
// name and a forward walk over the rows. The engine never opens or closes
// the data behind a pipeline; its owner does. After the walk passes the last
// row, Eof() is true and the fields still read the last row, as a data set's
// cursor does: summary bands print those values.
#include "platform/core/Variant.h"

#include <string>
#include <vector>

namespace korva::report {

class DataPipeline {
public:
    virtual ~DataPipeline() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // True when the data holds no row at all (First() then leaves Eof()).
    virtual bool IsEmpty() = 0;
    virtual bool FieldExists(const std::string& name) const = 0;
    // Empty variant when the field does not exist or there is no row.
    virtual Variant FieldValue(const std::string& name) const = 0;
    virtual std::vector<std::string> FieldNames() const = 0;
};

} // namespace korva::report
