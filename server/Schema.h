#pragma once
// The suite's schemas on SQLite: one database file per schema, attached under
// the schema's name. Declared types tell the catalog what each column holds:
// DATE (day counts from 1899-12-30 with the time as a fraction), NUMBER,
// VARCHAR2 and BLOB.
#include "server/SchemaNames.h"

#include <string>

struct sqlite3;

namespace korva::server {

// Every table and index is created by the administration
// (server/admin/CreateDatabase.h).

// The session-private tables (the session table and the keyed list table)
// live in the connection's temp schema, so the host's parameters never reach
// disk and one session never sees another's rows.
void CreateSessionTables(sqlite3* db);

// Runs SQL text of our own (no outside input); throws EDatabaseError.
void ExecScript(sqlite3* db, const std::string& sql);

} // namespace korva::server
