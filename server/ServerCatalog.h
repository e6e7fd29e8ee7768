#pragma once
// The adapter's view of a database: tables and column types read from the
// attached schema files, the session-private tables, and the stored routines.
#include "server/TableCatalog.h"

#include <string>

struct sqlite3;

namespace korva::server {

class ServerCatalog : public TableCatalog {
public:
    // Reads the tables of every attached schema (and of temp) on db.
    explicit ServerCatalog(sqlite3* db);

    static ValueType TypeOfDeclared(const std::string& declared);
};

} // namespace korva::server
