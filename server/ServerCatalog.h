#pragma once
// The adapter's view of a database: tables and column types read from the
// attached schema files, the session-private tables, and the stored routines.
#include "server/Adapter.h"

#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace korva::server {

class ServerCatalog : public Catalog {
public:
    // Reads the tables of every attached schema (and of temp) on db.
    explicit ServerCatalog(sqlite3* db);

    const TableDef* FindTable(const std::string& schema, const std::string& name) const override;
    const RoutineDef* FindRoutine(const std::vector<std::string>& path) const override;

    static ValueType TypeOfDeclared(const std::string& declared);

private:
    std::map<std::string, TableDef> tables_; // "schema.name"
    std::vector<std::string> searchOrder_;   // temp, then the schemas in attach order
};

} // namespace korva::server
