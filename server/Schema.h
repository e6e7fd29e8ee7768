#pragma once
// The suite's schemas on SQLite: one database file per schema, attached under
// the schema's name. Declared types tell the catalog what each column holds:
// DATE (day counts from 1899-12-30 with the time as a fraction), NUMBER,
// VARCHAR2 and BLOB.
#include <string>
#include <vector>

struct sqlite3;

namespace korva::server {

// Attach order, which is also the order unqualified names are resolved in.
const std::vector<std::string>& SchemaNames();

// Creates every table and index on a connection with all schemas attached.
void CreateSchemaObjects(sqlite3* db);

// The session-private tables (the session table and the keyed list table)
// live in the connection's temp schema, so the host's parameters never reach
// disk and one session never sees another's rows.
void CreateSessionTables(sqlite3* db);

// Runs SQL text of our own (no outside input); throws EDatabaseError.
void ExecScript(sqlite3* db, const std::string& sql);

} // namespace korva::server
