#pragma once
// A pipeline over a database query. The query's owner opens and closes it;
// the pipeline only walks its rows and reads its fields.
#include "platform/report/DataPipeline.h"

#include <map>

namespace korva::db {
class Query;
class Field;
} // namespace korva::db

namespace korva::report {

class QueryPipeline : public DataPipeline {
public:
    explicit QueryPipeline(db::Query& query) : query_(query) {}

    db::Query& GetQuery() const { return query_; }

    void First() override;
    void Next() override;
    bool Eof() const override;
    bool IsEmpty() override;
    bool FieldExists(const std::string& name) const override;
    Variant FieldValue(const std::string& name) const override;
    std::vector<std::string> FieldNames() const override;

private:
    db::Field* field(const std::string& name) const;

    db::Query& query_;
    // Field lookups by name are case-insensitive scans; a report reads the
    // same few names on every row. Cleared whenever the walk restarts.
    mutable std::map<std::string, db::Field*> cache_;
};

} // namespace korva::report
