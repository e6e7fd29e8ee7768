#include "server/admin/PgDatabase.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "server/DialectErrors.h"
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

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

// Table and column names come from our own schema, never from outside input.
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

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
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%03lld", y, m, d, ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return buf;
}

// One value in COPY's text form.
void AppendCopyValue(std::string& out, sqlite3_stmt* st, int c, const std::string& pgType)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL:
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
        out += "\\\\x";
        for (int i = 0; i < n; ++i) {
            out += hex[p[i] >> 4];
            out += hex[p[i] & 15];
        }
        return;
    }
    default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        const int n = sqlite3_column_bytes(st, c);
        for (int i = 0; i < n; ++i) {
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
        if (buffer.size() > (1u << 20))
            flush();
    }
    flush();
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw EDatabaseError(ErrorText(conn, nullptr));
    Result end(PQgetResult(conn));
    if (PQresultStatus(end.get()) != PGRES_COMMAND_OK)
        throw EDatabaseError(ErrorText(conn, end.get()));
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
            std::sort(key.begin(), key.end());
            if (key.empty()) {
                ddl.resize(ddl.size() - 2);
            } else {
                ddl += "PRIMARY KEY (";
                for (std::size_t i = 0; i < key.size(); ++i)
                    ddl += (i ? ", " : "") + key[i].second;
                ddl += ")";
            }
            Exec(conn, ddl + ")");
            CopyTable(conn, db, schema, table, cols);
            SqlStatement idx(db, "SELECT name FROM pragma_index_list(?1, ?2) WHERE origin = 'c'");
            idx.Bind(1, table).Bind(2, schema);
            while (idx.Step()) {
                const std::string index = idx.Text(0);
                // The stock lookup of one material in one warehouse has two
                // indexes that serve it, and PostgreSQL's costs prefer the
                // material-led one, whichever was made first. The statements
                // read a warehouse's stock rows in turn: led by the warehouse,
                // the lookups of one warehouse lie together (a quarter faster
                // over every warehouse at scale 100). The material-led one
                // serves the embedded server's own reads alone.
                if (schema == "korva_mat" && index == "movimento_estoque_data")
                    continue;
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

// The comment that marks a login role as one of this module's users: the
// administration changes those and no other role of the cluster.
constexpr const char* kModuleUserMark = "korva: usuario do modulo";

// The database the connection is on, as an identifier for a statement.
std::string ThisDatabase(PGconn* conn)
{
    const Result r = Exec(conn, "SELECT quote_ident(current_database())");
    return PQgetvalue(r.get(), 0, 0);
}

// Every row of the data tables is behind a policy for everybody but the
// tables' owner (the administrator that ran init): a login sees and changes
// nothing until its session enabled KORVA_USER (korva_rt.sessao), and rows
// that carry a company only of the companies the login has rights to. The
// scalar sub-selects are evaluated once per statement, not per row. The
// companies themselves stay visible to every enabled session: the module
// lists them and answers for one without rights itself.
void ProtectRows(PGconn* conn)
{
    // A row without a company is no company's: any enabled session's.
    const std::string enabled = "((SELECT true FROM korva_rt.sessao s))";
    const std::string company = R"SQL(("CODIGO_EMPRESA" = ANY ((SELECT s.empresas FROM korva_rt.sessao s)::numeric[])
                                      OR ("CODIGO_EMPRESA" IS NULL AND (SELECT true FROM korva_rt.sessao s))))SQL";
    // Under a policy PostgreSQL uses an index for a statement's own condition
    // only when its operator is leakproof, and numeric comparisons are not
    // marked so (they raise no error and print no value for any input): a
    // superuser marks them, in this database's catalog, so that the module's
    // statements keep their index lookups. Without it they run, slower.
    const Result super = Exec(conn, "SELECT rolsuper FROM pg_roles WHERE rolname = current_user");
    if (std::string(PQgetvalue(super.get(), 0, 0)) == "t")
        for (const char* f : {"numeric_eq", "numeric_ne", "numeric_lt", "numeric_le", "numeric_gt", "numeric_ge", "numeric_cmp"})
            Exec(conn, std::string("ALTER FUNCTION pg_catalog.") + f + "(numeric, numeric) LEAKPROOF");
    for (const std::string& schema : SchemaNames()) {
        const Result tables = Exec(conn, R"SQL(
SELECT c.relname,
       EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'CODIGO_EMPRESA' AND NOT a.attisdropped)
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname = $1 AND c.relkind = 'r' ORDER BY 1)SQL",
                                   {schema.c_str()});
        for (int i = 0; i < PQntuples(tables.get()); ++i) {
            const std::string name = schema + "." + PQgetvalue(tables.get(), i, 0);
            // dual is everybody's and read-only; the administration's tables
            // are the owner's alone (no grants at all).
            if (name == "korva.dual" || name == "korva.usuario" || name == "korva.usuario_empresa" || name == "korva.server_setting")
                continue;
            const bool byCompany = std::string(PQgetvalue(tables.get(), i, 1)) == "t" && name != "korva_fis.empresa";
            Exec(conn, "ALTER TABLE " + name + " ENABLE ROW LEVEL SECURITY");
            if (byCompany)
                Exec(conn, "CREATE POLICY korva_empresa ON " + name + " USING " + company + " WITH CHECK " + company);
            else
                Exec(conn, "CREATE POLICY korva_habilitada ON " + name + " USING " + enabled + " WITH CHECK " + enabled);
        }
    }
}

// Data tables are the role KORVA_USER's to use, through their policies; the
// administration's tables (users, rights, settings) are nobody's but the
// owner's, and dual is read-only. Users get the role as members, and only the
// registered users connect to the database.
void Grant(PGconn* conn)
{
    Exec(conn, R"SQL(
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korva_user') THEN
    CREATE ROLE korva_user NOLOGIN;
  END IF;
END $$)SQL");
    for (const std::string& schema : SchemaNames()) {
        Exec(conn, "GRANT USAGE ON SCHEMA " + schema + " TO korva_user");
        Exec(conn, "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schema + " TO korva_user");
    }
    Exec(conn, "REVOKE ALL ON korva.usuario, korva.usuario_empresa, korva.server_setting FROM korva_user");
    Exec(conn, "REVOKE INSERT, UPDATE, DELETE ON korva.dual FROM korva_user");
    Exec(conn, "GRANT USAGE ON SCHEMA korva_rt TO korva_user");
    Exec(conn, "REVOKE ALL ON SCHEMA korva_rt FROM PUBLIC");
    Exec(conn, "GRANT SELECT ON korva_rt.sessao TO korva_user");
    ProtectRows(conn);
    Exec(conn, "REVOKE CONNECT ON DATABASE " + ThisDatabase(conn) + " FROM PUBLIC");
}

Conn Open(const std::string& location)
{
    return Conn(Connect(location));
}

std::string RoleName(const std::string& user) { return LowerAscii(user); }

struct RoleState {
    bool exists = false;
    bool elsewhere = false; // may connect to another database of the cluster
};

// Refuses, before anything changes, a role that is not ours to change: a
// reserved name, the administrator's own, a role with powers a module user
// never has, or any existing role this module did not make for its users.
RoleState CheckModuleUser(PGconn* conn, const std::string& role)
{
    const std::string refused = "ORA-01031: insufficient privileges: o papel " + role + " ";
    if (role == "postgres" || role == "public" || role == "korva_user" || role.rfind("pg_", 0) == 0)
        throw EDatabaseError(refused + "tem um nome reservado e não é alterado");
    const Result r = Exec(conn, R"SQL(
SELECT r.rolname = current_user OR r.rolname = session_user,
       r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolbypassrls OR r.rolreplication,
       EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles k ON k.oid = m.roleid
                WHERE k.rolname = 'korva_user' AND m.member = r.oid)
         AND coalesce(shobj_description(r.oid, 'pg_authid'), '') = $2,
       EXISTS (SELECT 1 FROM pg_database d, aclexplode(d.datacl) a
                WHERE d.datname <> current_database() AND a.grantee = r.oid AND a.privilege_type = 'CONNECT')
  FROM pg_roles r WHERE r.rolname = $1)SQL",
                          {role.c_str(), kModuleUserMark});
    if (PQntuples(r.get()) == 0)
        return {};
    auto yes = [&](int c) { return std::string(PQgetvalue(r.get(), 0, c)) == "t"; };
    if (yes(0))
        throw EDatabaseError(refused + "é o do administrador conectado e não é alterado");
    if (yes(1))
        throw EDatabaseError(refused + "tem poderes de administração (superusuário, CREATEROLE, CREATEDB, BYPASSRLS ou replicação) e não é alterado");
    if (!yes(2))
        throw EDatabaseError(refused + "já existe no servidor e não é um usuário do módulo; não é alterado");
    return {true, yes(3)};
}

// The server logs statements as the cluster's settings say; the verifier in
// CREATE/ALTER ROLE would be in the log with them. Where the administrator may,
// this transaction logs none of it, even on failure.
void QuietLog(PGconn* conn)
{
    const std::string allowed = PQserverVersion(conn) >= 150000 ? "OR has_parameter_privilege(p, 'SET')" : "";
    Exec(conn, "SELECT set_config(p, v, true) FROM (VALUES ('log_statement', 'none'), ('log_min_error_statement', 'panic'), "
               "('log_min_duration_statement', '-1')) s(p, v) "
               "WHERE (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) " + allowed);
}

// keepExistingPassword: a login already registered in another database keeps
// the password its users know (init's demo user).
void SetUserOn(PGconn* conn, const std::string& name, const std::string& password, const std::vector<double>& companies,
               bool keepExistingPassword = false, bool* kept = nullptr)
{
    if (name.empty() || password.empty())
        throw EDatabaseError("ORA-01005: null password given; logon denied");
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw EDatabaseError("ORA-00987: missing or invalid username(s)");
    const std::string role = RoleName(name);
    const RoleState state = CheckModuleUser(conn, role);
    const bool keep = keepExistingPassword && state.exists && state.elsewhere;
    if (kept)
        *kept = keep;
    // Only the verifier reaches the server: the password is never in a statement.
    char* verifier = PQencryptPasswordConn(conn, password.c_str(), role.c_str(), "scram-sha-256");
    if (verifier == nullptr)
        throw EDatabaseError(ErrorText(conn, nullptr));
    const std::string v = verifier;
    PQfreemem(verifier);
    if (!state.exists)
        Exec(conn, "CREATE ROLE " + Quoted(role) + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS");
    Exec(conn, "GRANT korva_user TO " + Quoted(role));
    Exec(conn, "COMMENT ON ROLE " + Quoted(role) + " IS '" + kModuleUserMark + "'");
    Exec(conn, "GRANT CONNECT ON DATABASE " + ThisDatabase(conn) + " TO " + Quoted(role));
    const std::string upper = UpperAscii(name);
    Exec(conn, "DELETE FROM korva.usuario WHERE \"USUARIO\" = $1", {upper.c_str()});
    // The hash of the embedded server's table stays beside the role's own, so
    // both servers verify the same way; PostgreSQL checks the log-in itself. A
    // kept login's password is not this one: its row holds no hash of it.
    const std::string hash = keep ? "*" : MakePasswordHash(password);
    Exec(conn, "INSERT INTO korva.usuario (\"USUARIO\", \"SENHA_HASH\") VALUES ($1, $2)", {upper.c_str(), hash.c_str()});
    Exec(conn, "DELETE FROM korva.usuario_empresa WHERE \"USUARIO\" = $1", {upper.c_str()});
    for (const double c : companies) {
        const std::string code = NumberToText(c, '.');
        Exec(conn, "INSERT INTO korva.usuario_empresa (\"USUARIO\", \"CODIGO_EMPRESA\") VALUES ($1, $2)", {upper.c_str(), code.c_str()});
    }
    // Last, so that nothing fails after it and no error names it.
    if (!keep) {
        QuietLog(conn);
        Exec(conn, "ALTER ROLE " + Quoted(role) + " LOGIN PASSWORD '" + v + "'");
    }
}

// init --force: the users of the schemas about to go lose the database.
void RevokeOldUsers(PGconn* conn)
{
    const Result old = Exec(conn, R"SQL(
SELECT quote_ident(r.rolname) FROM korva.usuario u JOIN pg_roles r ON r.rolname = lower(u."USUARIO")
 WHERE coalesce(shobj_description(r.oid, 'pg_authid'), '') = $1)SQL",
                            {kModuleUserMark});
    const std::string db = ThisDatabase(conn);
    for (int i = 0; i < PQntuples(old.get()); ++i)
        Exec(conn, "REVOKE CONNECT ON DATABASE " + db + " FROM " + PQgetvalue(old.get(), i, 0));
}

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
        if (!mkdtemp(pattern.data()))
            throw EDatabaseError("ORA-00600: internal error: cannot create a temporary folder");
        path_ = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

PgInitResult InitPostgresDatabase(const std::string& location, const DemoOptions& options)
{
    Conn conn = Open(location);
    const Result existing = Exec(conn.get(), "SELECT 1 FROM pg_namespace WHERE nspname IN ('korva', 'korva_rt')");
    if (PQntuples(existing.get()) > 0 && !options.force)
        throw EDatabaseError("ORA-00955: name is already used by an existing object (korva)");

    Scratch scratch;
    const std::string folder = scratch.Path() + "/db";
    DemoOptions embedded = options;
    embedded.force = false;
    embedded.beforeMove = nullptr;
    embedded.secretsInMemory = true;
    const DemoResult made = InitDemoDatabase(folder, embedded);
    PgInitResult result{made.demoUser, made.demoPassword, made.rolePassword, false};
    const SqliteConnection source = OpenSchemaConnection(folder);
    sqlite3* db = source.get();
    try {
        // One transaction: a failure leaves the database as it was.
        Exec(conn.get(), "BEGIN");
        const Result old = Exec(conn.get(), "SELECT to_regclass('korva.usuario') IS NOT NULL");
        if (std::string(PQgetvalue(old.get(), 0, 0)) == "t")
            RevokeOldUsers(conn.get());
        for (const char* schema : {"korva_rt", "korva", "korva_fin", "korva_mat", "korva_ven", "korva_ger", "korva_fis"})
            Exec(conn.get(), std::string("DROP SCHEMA IF EXISTS ") + schema + " CASCADE");
        CreateTables(conn.get(), db);
        Exec(conn.get(), kRuntimeSql);
        Grant(conn.get());
        // Users as login roles, with their rights. The demo login of another
        // database of the cluster is the same role: it keeps its password.
        SetUserOn(conn.get(), made.demoUser, made.demoPassword, {1, 2, 4, 5}, true, &result.demoKept);
        if (result.demoKept)
            result.demoPassword.clear();
        Exec(conn.get(), "COMMIT");
    } catch (...) {
        Result rollback(PQexec(conn.get(), "ROLLBACK"));
        throw;
    }
    Exec(conn.get(), "ANALYZE");
    return result;
}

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

void SetPostgresRolePassword(const std::string& location, const std::string& password)
{
    if (password.empty())
        throw EDatabaseError(dialect_error::kRoleRefused);
    Conn conn = Open(location);
    SetSettingOn(conn.get(), setting::kRolePasswordHash, MakePasswordHash(password));
}

} // namespace korva::server::pg
