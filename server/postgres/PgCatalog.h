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
    // routinesInPlace: statements read the formulas of the routines they call
    // per row in place where the database allows (see the .cpp); false: they
    // call the owner's routines.
    explicit PgCatalog(PGconn* conn, bool routinesInPlace = true);
    // Whether this catalog's statements read the routines in place.
    bool RoutinesInPlace() const { return routinesInPlace_; }

private:
    bool routinesInPlace_ = false;
};

} // namespace korva::server::pg
