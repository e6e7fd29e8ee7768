#pragma once
// The adapter's view of a PostgreSQL database: the suite's tables and their
// column types as the session may see them, the session's own tables, and the
// stored routines (the embedded server's list: the same names on both).
#include "server/Adapter.h"

#include <libpq-fe.h>

#include <map>
#include <string>
#include <vector>

namespace korva::server::pg {

class PgCatalog : public Catalog {
public:
    // Reads the catalog on conn, whose session tables already exist.
    explicit PgCatalog(PGconn* conn);

    const TableDef* FindTable(const std::string& schema, const std::string& name) const override;
    const RoutineDef* FindRoutine(const std::vector<std::string>& path) const override;

private:
    std::map<std::string, TableDef> tables_; // "schema.name"
    std::vector<std::string> searchOrder_;
};

} // namespace korva::server::pg
