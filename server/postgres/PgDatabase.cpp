/*
 * Sets up a korva database on a PostgreSQL server and maintains its users and settings. The
 * initialiser has the embedded SQLite database generated in a scratch folder, then recreates each
 * schema, table, row and index from it over one libpq connection. Runtime SQL, grants and the
 * first login role follow in the same transaction, because each step builds on the one before. The
 * later entry points open a connection of their own and reuse the helpers that change users and
 * settings. Errors leave as EDatabaseError, and the owning wrappers release connection and folder.
 */
#include "server/postgres/PgDatabase.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "server/PasswordHash.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/SqlStatement.h"
#include "server/postgres/PgConnection.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace korva::server::pg {

extern const char* const kRuntimeSql; // PgRuntime.sql, compiled in

namespace {

// Closing a connection whose transaction is still open makes the server roll that transaction
// back.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

// Table and column names come from our own schema, never from outside input.
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Matches by prefix, so lengths and precision drop out: "NUMBER(10,2)" gives numeric and
// "VARCHAR2(40)" gives varchar. A declaration that matches none of the prefixes, an empty one
// included, becomes text. AppendCopyValue compares against the word "timestamp" returned here, so
// the two must change together.
std::string PgType(const std::string& declared)
{
    const std::string t = UpperAscii(declared);
    if (t.rfind("DATE", 0) == 0)
        return "timestamp";
    if (t.rfind("NUMBER", 0) == 0)
        return "numeric";
    // A declared length is the column's documentation on the embedded
    // server, which keeps longer texts whole; so does PostgreSQL here, so
    // that both servers accept and hold the same rows.
    if (t.rfind("VARCHAR2", 0) == 0)
        return "varchar";
    if (t.rfind("BLOB", 0) == 0)
        return "bytea";
    return "text";
}

struct Column {
    std::string name, declared;
    bool notNull = false;
    // Zero for a column outside the primary key, otherwise its position within the key, counted
    // from 1.
    int pk = 0;
};

std::vector<Column> Columns(sqlite3* db, const std::string& schema, const std::string& table)
{
    std::vector<Column> cols;
    SqlStatement st(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1, ?2) ORDER BY cid");
    st.Bind(1, table).Bind(2, schema);
    while (st.Step())
        cols.push_back(Column{st.Text(0), st.Text(1), st.Number(2).value_or(0) != 0, static_cast<int>(st.Number(3).value_or(0))});
    return cols;
}

// A day count (from 1899-12-30, time as a fraction) as PostgreSQL's timestamp text.
std::string TimestampText(double day)
{
    const double whole = std::floor(day);
    const long long ms = std::llround((day - whole) * 86400000.0);
    // Civil date of a day count: days from 1970-01-01 are day - 25569.
    long long z = static_cast<long long>(whole) - 25569 + 719468;
    // Shifted by 719468, the count starts at 0000-03-01 and falls into 400-year eras of 146097
    // days. The correction for a negative z makes the division round down. Years start in March
    // here, so a leap day comes last in its year. Day 25569 gives z = 719468, era 4, doe 135080
    // and yoe 369, hence year 1969 for now.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. In the same example doy is 306, so mp is 10, d is 1 and m is
    // 1; January and February belong to the next calendar year, so the year moves on to 1970 and
    // the result is 1970-01-01.
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    // Seven fields of at most 20 characters, six separators and the terminator need 147 bytes, so
    // no value is cut short.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%03lld", y, m, d, ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return buf;
}

// One value in COPY's text form.
void AppendCopyValue(std::string& out, sqlite3_stmt* st, int c, const std::string& pgType)
{
    // The storage class of the value decides, not the column's declared type, because SQLite may
    // hold a different kind in any ordinary column. Only numbers need the target type: in a
    // timestamp column they are day counts.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL:
        // COPY's mark for null. A text that itself reads \N has its backslash doubled below, so
        // the two stay distinct.
        out += "\\N";
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, c);
        out += pgType == "timestamp" ? TimestampText(v) : NumberToText(v, '.');
        return;
    }
    case SQLITE_BLOB: {
        static const char* hex = "0123456789abcdef";
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
        const int n = sqlite3_column_bytes(st, c);
        // COPY's own unescaping takes one of the two backslashes written here, and the remaining
        // \x opens bytea's hex form. The bytes 0A FF go out as \\x0aff; an empty blob is just the
        // prefix and stays distinct from null.
        out += "\\\\x";
        for (int i = 0; i < n; ++i) {
            out += hex[p[i] >> 4];
            out += hex[p[i] & 15];
        }
        return;
    }
    default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        // Asked for after sqlite3_column_text, so that the length is that of the UTF-8 text just
        // returned.
        const int n = sqlite3_column_bytes(st, c);
        for (int i = 0; i < n; ++i) {
            // A raw tab would end the field and a raw newline the row, so both are escaped, along
            // with the backslash that starts an escape.
            switch (t[i]) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += t[i];
            }
        }
    }
    }
}

// Streams one table through COPY. The target list, the SELECT list and the types are all built
// from cols in one loop, so field n of a row is column n on both sides. Names are upper-cased only
// for PostgreSQL, where quoting makes the case count.
void CopyTable(PGconn* conn, sqlite3* db, const std::string& schema, const std::string& table, const std::vector<Column>& cols)
{
    std::string list, select, copy;
    std::vector<std::string> types;
    for (const Column& c : cols) {
        list += (list.empty() ? "" : ", ") + Quoted(UpperAscii(c.name));
        select += (select.empty() ? "" : ", ") + Quoted(c.name);
        types.push_back(PgType(c.declared));
    }
    Result start(PQexec(conn, ("COPY " + schema + "." + table + " (" + list + ") FROM STDIN").c_str()));
    if (PQresultStatus(start.get()) != PGRES_COPY_IN)
        throw EDatabaseError(ErrorText(conn, start.get()));
    SqlStatement st(db, "SELECT " + select + " FROM " + schema + "." + table);
    std::string buffer;
    auto flush = [&] {
        if (!buffer.empty() && PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size())) != 1)
            throw EDatabaseError(ErrorText(conn, nullptr));
        buffer.clear();
    };
    while (st.Step()) {
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (c)
                buffer += '\t';
            AppendCopyValue(buffer, st.Handle(), static_cast<int>(c), types[c]);
        }
        buffer += '\n';
        // Checked after whole rows, so the buffer holds little more than 1 MiB plus one row,
        // whatever the table's size.
        if (buffer.size() > (1u << 20))
            flush();
    }
    flush();
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw EDatabaseError(ErrorText(conn, nullptr));
    // PQputCopyEnd only hands over the end mark. Whether the server took the rows, with their
    // types and keys, is known from this result.
    Result end(PQgetResult(conn));
    if (PQresultStatus(end.get()) != PGRES_COMMAND_OK)
        throw EDatabaseError(ErrorText(conn, end.get()));
    // libpq regards the command as finished only when PQgetResult returns null.
    while (Result more{PQgetResult(conn)}) {
    }
}

// Every table of the embedded database, its keys and indexes, then its rows.
void CreateTables(PGconn* conn, sqlite3* db)
{
    for (const std::string& schema : SchemaNames()) {
        Exec(conn, "CREATE SCHEMA " + schema);
        std::vector<std::string> tables;
        {
            // The name filter keeps out SQLite's internal tables, such as sqlite_sequence.
            SqlStatement st(db, "SELECT name FROM " + schema + ".sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
            while (st.Step())
                tables.push_back(st.Text(0));
        }
        for (const std::string& table : tables) {
            const std::vector<Column> cols = Columns(db, schema, table);
            std::string ddl = "CREATE TABLE " + schema + "." + table + " (";
            std::vector<std::pair<int, std::string>> key;
            for (const Column& c : cols) {
                ddl += Quoted(UpperAscii(c.name)) + " " + PgType(c.declared) + (c.notNull ? " NOT NULL" : "") + ", ";
                if (c.pk)
                    key.emplace_back(c.pk, Quoted(UpperAscii(c.name)));
            }
            // Key order can differ from column order: with A at key position 2 and B at 1, the
            // pairs sort to B, A, and the key is declared that way.
            std::sort(key.begin(), key.end());
            if (key.empty()) {
                // Each column left a trailing comma and space. Without a key they must go; with
                // one they separate the last column from the PRIMARY KEY clause.
                ddl.resize(ddl.size() - 2);
            } else {
                ddl += "PRIMARY KEY (";
                for (std::size_t i = 0; i < key.size(); ++i)
                    ddl += (i ? ", " : "") + key[i].second;
                ddl += ")";
            }
            Exec(conn, ddl + ")");
            // Rows go in before the secondary indexes exist, so each index is built once over the
            // full table instead of growing row by row.
            CopyTable(conn, db, schema, table, cols);
            // Origin 'c' marks indexes made by CREATE INDEX. The one behind a primary key is left
            // out, as PostgreSQL creates its own for the key declared above.
            SqlStatement idx(db, "SELECT name FROM pragma_index_list(?1, ?2) WHERE origin = 'c'");
            idx.Bind(1, table).Bind(2, schema);
            while (idx.Step()) {
                const std::string index = idx.Text(0);
                SqlStatement info(db, "SELECT name FROM pragma_index_info(?1, ?2) ORDER BY seqno");
                info.Bind(1, index).Bind(2, schema);
                std::string list;
                while (info.Step())
                    list += (list.empty() ? "" : ", ") + Quoted(UpperAscii(info.Text(0)));
                Exec(conn, "CREATE INDEX " + index + " ON " + schema + "." + table + " (" + list + ")");
            }
        }
    }
}

// Data tables are the role KORVA_USER's to use; the administration's
// tables (users, rights, settings) are nobody's but the owner's, and dual is
// read-only. Users get the role as members.
void Grant(PGconn* conn)
{
    // Roles belong to the whole server, not to one database, so korva_user may be there already
    // from another database or an earlier run.
    Exec(conn, R"SQL(
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korva_user') THEN
    CREATE ROLE korva_user NOLOGIN;
  END IF;
END $$)SQL");
    for (const std::string& schema : SchemaNames()) {
        Exec(conn, "GRANT USAGE ON SCHEMA " + schema + " TO korva_user");
        // Covers only the tables that exist at this moment, so the tables must be created first.
        Exec(conn, "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schema + " TO korva_user");
    }
    // Has to follow the blanket grants above, which would otherwise give these rights back.
    Exec(conn, "REVOKE ALL ON korva.usuario, korva.usuario_empresa, korva.server_setting FROM korva_user");
    Exec(conn, "REVOKE INSERT, UPDATE, DELETE ON korva.dual FROM korva_user");
    Exec(conn, "GRANT USAGE ON SCHEMA korva_rt TO korva_user");
    Exec(conn, "REVOKE ALL ON SCHEMA korva_rt FROM PUBLIC");
}

Conn Open(const std::string& location)
{
    return Conn(Connect(location));
}

std::string RoleName(const std::string& user) { return LowerAscii(user); }

// Creates or updates a user in three places: the login role, korva.usuario and
// korva.usuario_empresa. The company list is replaced, not extended, so an empty one leaves the
// user with no companies. It opens no transaction itself; callers wrap it in one so that a failure
// halfway leaves no partial user.
void SetUserOn(PGconn* conn, const std::string& name, const std::string& password, const std::vector<double>& companies)
{
    if (name.empty() || password.empty())
        throw EDatabaseError("ORA-01005: null password given; logon denied");
    // CREATE ROLE takes no bound parameters, so the name becomes part of the statement text. With
    // these characters only, it cannot contain the quote that ends the identifier.
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw EDatabaseError("ORA-00987: missing or invalid username(s)");
    const std::string role = RoleName(name);
    // Only the verifier reaches the server: the password is never in a statement.
    char* verifier = PQencryptPasswordConn(conn, password.c_str(), role.c_str(), "scram-sha-256");
    if (verifier == nullptr)
        throw EDatabaseError(ErrorText(conn, nullptr));
    // Copied so that libpq's buffer is freed before the statements below, which can throw.
    const std::string v = verifier;
    PQfreemem(verifier);
    // A role outlives the schemas dropped by a forced setup, so a repeated run finds it here and
    // alters it instead of failing on CREATE.
    const Result exists = Exec(conn, "SELECT 1 FROM pg_roles WHERE rolname = $1", {role.c_str()});
    const std::string verb = PQntuples(exists.get()) ? "ALTER ROLE " : "CREATE ROLE ";
    Exec(conn, verb + Quoted(role) + " LOGIN PASSWORD '" + v + "'");
    Exec(conn, "GRANT korva_user TO " + Quoted(role));
    const std::string upper = UpperAscii(name);
    Exec(conn, "DELETE FROM korva.usuario WHERE \"USUARIO\" = $1", {upper.c_str()});
    // The hash of the embedded server's table stays beside the role's own, so
    // both servers verify the same way; PostgreSQL checks the log-in itself.
    const std::string hash = MakePasswordHash(password);
    Exec(conn, "INSERT INTO korva.usuario (\"USUARIO\", \"SENHA_HASH\") VALUES ($1, $2)", {upper.c_str(), hash.c_str()});
    Exec(conn, "DELETE FROM korva.usuario_empresa WHERE \"USUARIO\" = $1", {upper.c_str()});
    for (const double c : companies) {
        const std::string code = NumberToText(c, '.');
        Exec(conn, "INSERT INTO korva.usuario_empresa (\"USUARIO\", \"CODIGO_EMPRESA\") VALUES ($1, $2)", {upper.c_str(), code.c_str()});
    }
}

// Replaces the setting by deleting and inserting; an empty value only deletes, which leaves no row
// for the name.
void SetSettingOn(PGconn* conn, const std::string& name, const std::string& value)
{
    Exec(conn, "DELETE FROM korva.server_setting WHERE \"NAME\" = $1", {name.c_str()});
    if (!value.empty())
        Exec(conn, "INSERT INTO korva.server_setting (\"NAME\", \"VALUE\") VALUES ($1, $2)", {name.c_str(), value.c_str()});
}

// A folder of our own for the embedded database the rows are generated in.
// It never holds a password: they stay in memory (DemoOptions::secretsInMemory).
const std::string kScratchPrefix = "korva-pg-init-";

class Scratch {
public:
    Scratch()
    {
        // Named by our pid, so that a later init can tell one left by a killed
        // process and remove it.
        const fs::path temp = fs::temp_directory_path();
        RemoveStaleLeftovers(temp.string(), kScratchPrefix);
        std::string pattern = (temp / (kScratchPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        // mkdtemp writes the real name over the X characters in place, so pattern is the folder's
        // path only after this call.
        if (!mkdtemp(pattern.data()))
            throw EDatabaseError("ORA-00600: internal error: cannot create a temporary folder");
        path_ = pattern;
    }
    ~Scratch()
    {
        // The error_code form keeps the destructor from throwing on a failed removal; what stays
        // behind is left to a later run's cleanup.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

// Refuses a database that already has the korva or korva_rt schema unless force is set, in which
// case the schemas are dropped and rebuilt. The rows are generated before the transaction begins,
// so a failure there has not touched the server's data.
PgInitResult InitPostgresDatabase(const std::string& location, const DemoOptions& options)
{
    Conn conn = Open(location);
    const Result existing = Exec(conn.get(), "SELECT 1 FROM pg_namespace WHERE nspname IN ('korva', 'korva_rt')");
    if (PQntuples(existing.get()) > 0 && !options.force)
        throw EDatabaseError("ORA-00955: name is already used by an existing object (korva)");

    Scratch scratch;
    const std::string folder = scratch.Path() + "/db";
    DemoOptions embedded = options;
    // The folder lies inside a scratch directory just created, so there is nothing to overwrite;
    // the caller's force was settled above for the server.
    embedded.force = false;
    embedded.beforeMove = nullptr;
    embedded.secretsInMemory = true;
    const DemoResult made = InitDemoDatabase(folder, embedded);
    PgInitResult result{made.demoUser, made.demoPassword, made.rolePassword};
    sqlite3* db = OpenSchemaConnection(folder);
    try {
        // One transaction: a failure leaves the database as it was.
        Exec(conn.get(), "BEGIN");
        for (const char* schema : {"korva_rt", "korva", "korva_fin", "korva_mat", "korva_ven", "korva_ger", "korva_fis"})
            Exec(conn.get(), std::string("DROP SCHEMA IF EXISTS ") + schema + " CASCADE");
        CreateTables(conn.get(), db);
        // The order matters: Grant needs the tables and the korva_rt schema, and SetUserOn needs
        // the korva_user role that Grant makes sure of.
        Exec(conn.get(), kRuntimeSql);
        Grant(conn.get());
        // Users as login roles, with their rights.
        SetUserOn(conn.get(), made.demoUser, made.demoPassword, {1, 2, 4, 5});
        Exec(conn.get(), "COMMIT");
    } catch (...) {
        // Plain PQexec does not throw, so a failed rollback cannot replace the error being passed
        // on.
        Result rollback(PQexec(conn.get(), "ROLLBACK"));
        CloseConnection(db);
        throw;
    }
    CloseConnection(db);
    // Gives the query planner statistics on the freshly loaded tables. It runs after the commit,
    // so an error here is reported with the new database already in place.
    Exec(conn.get(), "ANALYZE");
    return result;
}

// Role, password hash and company list change together or not at all. PostgreSQL undoes CREATE
// ROLE and ALTER ROLE on rollback like any other change.
void SetPostgresUser(const std::string& location, const std::string& name, const std::string& password,
                     const std::vector<double>& companies)
{
    Conn conn = Open(location);
    Exec(conn.get(), "BEGIN");
    try {
        SetUserOn(conn.get(), name, password, companies);
        Exec(conn.get(), "COMMIT");
    } catch (...) {
        Result rollback(PQexec(conn.get(), "ROLLBACK"));
        throw;
    }
}

void SetPostgresSetting(const std::string& location, const std::string& name, const std::string& value)
{
    Conn conn = Open(location);
    SetSettingOn(conn.get(), name, value);
}

// Stores a hash in the korva settings table; the PostgreSQL role korva_user itself gets no
// password and stays NOLOGIN.
void SetPostgresRolePassword(const std::string& location, const std::string& password)
{
    if (password.empty())
        throw EDatabaseError("ORA-01979: missing or invalid password for role 'KORVA_USER'");
    Conn conn = Open(location);
    SetSettingOn(conn.get(), setting::kRolePasswordHash, MakePasswordHash(password));
}

} // namespace korva::server::pg
