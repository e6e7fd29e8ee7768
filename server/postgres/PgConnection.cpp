#include "server/postgres/PgConnection.h"

#include "platform/core/Exception.h"
#include "server/DialectErrors.h"
#include "server/ErrorMessages.h"

#include <cctype>
#include <cstring>

namespace korva::server::pg {

const std::vector<std::pair<const char*, const char*>> kConnectionDefaults = {
    {"connect_timeout", "10"},
    {"keepalives", "1"},
    {"keepalives_idle", "10"},
    {"keepalives_interval", "5"},
    {"keepalives_count", "3"},
    {"tcp_user_timeout", "30000"},
};

namespace {

std::string Field(const PGresult* r, int code)
{
    const char* v = r ? PQresultErrorField(r, code) : nullptr;
    return v ? v : "";
}

// The server a connection reached, as the user may name it to whoever runs
// it: host (or socket folder), port and database; never a password.
std::string ServerName(PGconn* conn)
{
    const char* host = PQhost(conn);
    const char* port = PQport(conn);
    const char* db = PQdb(conn);
    std::string name = host && *host ? host : "localhost";
    if (port && *port)
        name += std::string(":") + port;
    if (db && *db)
        name += std::string("/") + db;
    return name;
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

std::string ErrorText(PGconn* conn, const PGresult* r)
{
    const std::string state = Field(r, PG_DIAG_SQLSTATE);
    const std::string message = Trimmed(r ? Field(r, PG_DIAG_MESSAGE_PRIMARY) : std::string(PQerrorMessage(conn)));
    if (conn && PQstatus(conn) == CONNECTION_BAD)
        return "ORA-03113: end-of-file on communication channel (a conexão com o servidor " + ServerName(conn) +
               " foi perdida)";
    // The stored code raises the dialect's own texts; they pass unchanged.
    if (EDatabaseError::CodeOf(message) != 0)
        return message;
    if (state == "23505")
        return dialect_error::UniqueViolated(Field(r, PG_DIAG_SCHEMA_NAME) + "." + Field(r, PG_DIAG_CONSTRAINT_NAME));
    if (state == "23502")
        return dialect_error::NullRefused(Field(r, PG_DIAG_TABLE_NAME) + "." + Field(r, PG_DIAG_COLUMN_NAME));
    if (state == "23503")
        return dialect_error::kParentKeyMissing;
    if (state == "42P01")
        return dialect_error::NoSuchTable(message);
    if (state == "42501")
        return "ORA-01031: insufficient privileges";
    if (state == "42883")
        return "ORA-00904: invalid identifier (" + message + ")";
    if (state == "22012")
        return "ORA-01476: divisor is equal to zero";
    if (state == "22P02")
        return "ORA-01722: invalid number";
    if (state == "22003")
        return "ORA-01426: numeric overflow";
    if (state == "22008")
        return "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
    if (state == "22007")
        return "ORA-01861: literal does not match format string";
    if (state == "40P01" || state == "55P03")
        return dialect_error::Busy(message);
    if (state == "25006")
        return dialect_error::kReadOnly;
    if (state == "57014")
        return dialect_error::kCancelled;
    if (state == "28P01" || state == "28000")
        return dialect_error::kLogonDenied;
    if (state == "54001")
        return dialect_error::NestedTooDeeply(message);
    if (state == "53100")
        return DiskFullText(message);
    // Bytes that are not UTF-8 (legacy Latin-1 text) or have no place in the
    // database's encoding.
    if (state == "22021" || state == "22P05")
        return UnreadableTextText(message);
    return dialect_error::Internal(message);
}

Result Exec(PGconn* conn, const std::string& sql, const std::vector<const char*>& values)
{
    // Without values, a script of several statements may run at once.
    Result r(values.empty() ? PQexec(conn, sql.c_str())
                            : PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                           nullptr, nullptr, 0));
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw EDatabaseError(ErrorText(conn, r.get()));
    return r;
}

PGconn* Connect(const std::string& conninfo, const std::string& user, const std::string& password)
{
    // A server that goes away must end a statement in bounded time, not hang
    // it: the defaults below come first, so a location's own settings win.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : kConnectionDefaults) {
        keys.push_back(key);
        values.push_back(value);
    }
    keys.push_back("dbname");
    values.push_back(conninfo.c_str());
    if (!user.empty()) {
        keys.push_back("user");
        values.push_back(user.c_str());
    }
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back("application_name");
    values.push_back("korva");
    keys.push_back("options");
    values.push_back("-c client_min_messages=warning");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (conn == nullptr)
        throw EDatabaseError("ORA-12541: TNS:no listener");
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's message may quote the connection text; none of it is shown.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        if (message.find("password") != std::string::npos || message.find("role") != std::string::npos
            || message.find("authentication") != std::string::npos)
            throw EDatabaseError(dialect_error::kLogonDenied);
        if (message.find("database") != std::string::npos && message.find("does not exist") != std::string::npos)
            throw EDatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified");
        throw EDatabaseError("ORA-12541: TNS:no listener");
    }
    return conn;
}

bool IsPostgresLocation(const std::string& location)
{
    if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0)
        return true;
    // keyword=value pairs, as libpq reads them ("host=/tmp dbname=korva"); a
    // folder never starts with a keyword and an equals sign.
    std::size_t i = location.find_first_not_of(' ');
    const std::size_t start = i;
    while (i < location.size() && (std::isalpha(static_cast<unsigned char>(location[i])) || location[i] == '_'))
        ++i;
    if (i == start || i == std::string::npos)
        return false;
    i = location.find_first_not_of(' ', i);
    return i != std::string::npos && location[i] == '=';
}

} // namespace korva::server::pg
