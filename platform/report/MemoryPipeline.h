#pragma once
// A pipeline over rows held in memory: tests, benchmarks and small lists
// built in code. Field names compare without regard to ASCII case.
#include "platform/report/DataPipeline.h"

#include <initializer_list>

namespace korva::report {

class MemoryPipeline : public DataPipeline {
public:
    explicit MemoryPipeline(std::vector<std::string> fields);

    void AddRow(std::vector<Variant> values); // one value per field, in field order
    void Clear() { rows_.clear(); current_ = 0; eof_ = true; }
    int RowCount() const { return static_cast<int>(rows_.size()); }

    void First() override;
    void Next() override;
    bool Eof() const override { return eof_; }
    bool IsEmpty() override { return rows_.empty(); }
    bool FieldExists(const std::string& name) const override { return indexOf(name) >= 0; }
    Variant FieldValue(const std::string& name) const override;
    std::vector<std::string> FieldNames() const override { return fields_; }

private:
    int indexOf(const std::string& name) const;

    std::vector<std::string> fields_;
    std::vector<std::vector<Variant>> rows_;
    std::size_t current_ = 0;
    bool eof_ = true;
};

} // namespace korva::report
