#pragma once
// The adapter's view of a PostgreSQL database: the suite's tables and their
// column types as the session may see them, the session's own tables, and the
// stored routines (the embedded server's list: the same names on both).
#include "server/TableCatalog.h"

#include <libpq-fe.h>

namespace korva::server::pg {

class PgCatalog : public TableCatalog {
public:
    // Reads the catalog on conn, whose session tables already exist.
    explicit PgCatalog(PGconn* conn);
};

} // namespace korva::server::pg
