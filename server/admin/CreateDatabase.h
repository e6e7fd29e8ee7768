#pragma once
// A new database of the embedded server: its folder, its schema files, their
// tables and indexes. The drivers only open databases (Server::Open); making
// one is the administration's (korva-server init, the demo host, the tests).
#include <string>

struct sqlite3;

namespace korva::server {

// Creates the schema files of a new database (the folder may exist but
// must hold no database unless force is given, which removes the old files).
void CreateDatabase(const std::string& folder, bool force);

// Creates every table and index on a connection with all schemas attached.
void CreateSchemaObjects(sqlite3* db);

} // namespace korva::server
