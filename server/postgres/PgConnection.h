#pragma once
// What every part of the PostgreSQL driver shares about libpq: results owned
// (RAII), statements of our own run with a check, and PostgreSQL's errors as
// the dialect's texts (ORA-nnnnn: ...).
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korva::server::pg {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The dialect's text for a failed result (or, with none, the connection's error).
std::string ErrorText(PGconn* conn, const PGresult* result);

// Runs SQL of our own (no outside input in its text); values go as text
// parameters ($1, $2 ... NULL for a null pointer); without values the text
// may hold several statements. Throws EDatabaseError.
Result Exec(PGconn* conn, const std::string& sql, const std::vector<const char*>& values = {});

// Settings every connection starts with unless its location says otherwise:
// a connect timeout of 10 s, TCP keepalives after 10 s idle every 5 s (3
// unanswered probes end the connection) and 30 s for data the server does
// not acknowledge. A lost server then ends the statement within about
// 30 s with ORA-03113 naming the server, instead of hanging it.
extern const std::vector<std::pair<const char*, const char*>> kConnectionDefaults;

// A connection of a conninfo or URI; extra keywords (user, password) win
// over the text's own. Throws EDatabaseError (ORA-01017 for a refused log-in,
// ORA-12541 for a server that does not answer).
PGconn* Connect(const std::string& conninfo, const std::string& user = {}, const std::string& password = {});

// True for a server location that names a PostgreSQL server: a postgresql://
// (or postgres://) URI or a libpq connection string (keyword=value pairs).
bool IsPostgresLocation(const std::string& location);

} // namespace korva::server::pg
