#include "server/Schema.h"

#include "platform/core/Exception.h"

#include <sqlite3.h>

namespace korva::server {

void ExecScript(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw EDatabaseError("ORA-00600: internal error: " + msg);
    }
}

void CreateSessionTables(sqlite3* db)
{
    ExecScript(db, R"SQL(
CREATE TEMP TABLE IF NOT EXISTS korva_session (
  name VARCHAR2(200),
  c_value VARCHAR2(4000),
  n_value NUMBER);
CREATE TEMP TABLE IF NOT EXISTS clausula_in (
  chave NUMBER,
  numero NUMBER,
  caracter VARCHAR2(4000),
  data DATE);
CREATE INDEX IF NOT EXISTS temp.clausula_in_chave ON clausula_in (chave, numero);
)SQL");
}

} // namespace korva::server
