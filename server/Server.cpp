#include "server/Server.h"

#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "server/DialectErrors.h"
#include "server/PasswordHash.h"
#include "server/Schema.h"
#include "server/SqlStatement.h"
#include "server/SqliteErrorText.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace korva::server {

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::weak_ptr<Server>>& Registry()
{
    static std::map<std::string, std::weak_ptr<Server>> r;
    return r;
}

const char* const kUpsertSetting =
    "INSERT INTO korva.server_setting (name, value) VALUES (?1, ?2) ON CONFLICT(name) DO UPDATE SET value = excluded.value";

std::string Canonical(const std::string& folder)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(folder), ec);
    return ec ? folder : p.string();
}

} // namespace

std::string SchemaFile(const std::string& folder, const std::string& schema)
{
    return (fs::path(folder) / (schema + ".db")).string();
}

namespace {

// A path as a file: URI, so that SQLite takes its mode from the query.
std::string FileUri(const std::string& path, const char* mode)
{
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri + "?mode=" + mode;
}

} // namespace

namespace {

constexpr long long kMapBytes = 1LL << 30;  // per schema file; SQLite caps it at its own limit
constexpr long long kCacheKiB = -32768;     // negative: KiB, not pages

} // namespace

SqliteConnection OpenSchemaConnection(const std::string& folder, bool create)
{
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    SqliteConnection owned(opened);
    sqlite3* db = owned.get();
    if (rc != SQLITE_OK)
        throw EDatabaseError("ORA-00600: internal error: " + std::string(db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_busy_timeout(db, 10000);
    sqlite3_extended_result_codes(db, 1);
    for (const auto& schema : SchemaNames()) {
        const std::string file = SchemaFile(folder, schema);
        std::string target = file;
        if (!create) {
            if (!fs::exists(file))
                throw EDatabaseError("ORA-01157: cannot identify/lock data file " + file +
                                     " (the schema file " + schema + ".db is missing; restore it or create the database again)");
            target = FileUri(file, ::access(file.c_str(), W_OK) == 0 ? "rw" : "ro");
        }
        // The schema name is ours; the file path goes as a bound value.
        SqlStatement(db, "ATTACH DATABASE ?1 AS " + schema).Bind(1, target).Run();
    }
    std::string pragmas = "PRAGMA case_sensitive_like = ON;";
    // The report's routines look up rows all over files of hundreds of
    // megabytes: read them through a memory map rather than a copy per
    // page into SQLite's small default cache (2 MB), and keep more pages
    // of the files the map does not serve (the temp schema, pages a
    // statement changes).
    for (const auto& schema : SchemaNames())
        pragmas += "PRAGMA " + schema + ".synchronous = NORMAL;PRAGMA " + schema + ".mmap_size = " +
                   std::to_string(kMapBytes) + ";PRAGMA " + schema + ".cache_size = " + std::to_string(kCacheKiB) + ";";
    ExecScript(db, pragmas);
    return owned;
}

bool Server::Exists(const std::string& folder)
{
    return fs::exists(SchemaFile(folder, "korva"));
}

Server::Server(std::string folder) : folder_(std::move(folder))
{
    const SqliteConnection c(OpenSchemaConnection(folder_));
    CreateSessionTables(c.get());
    catalog_ = std::make_unique<ServerCatalog>(c.get());
}

std::shared_ptr<Server> Server::Open(const std::string& folder)
{
    if (!Exists(folder))
        throw EDatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified (no database in '" + folder + "')");
    const std::string key = Canonical(folder);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& slot = Registry()[key];
    if (auto existing = slot.lock())
        return existing;
    auto server = std::make_shared<Server>(key);
    slot = server;
    return server;
}

Server::~Server() = default;

namespace {

// Waits for the write locks as the connections' busy timeout does (10 s),
// unless the reader is cancelled meanwhile.
int GateBusy(void* interrupted, int tries)
{
    if (interrupted && static_cast<const std::atomic<bool>*>(interrupted)->load())
        return 0;
    if (tries >= 2000)
        return 0;
    sqlite3_sleep(5);
    return 1;
}

} // namespace

void Server::BeginConsistentRead(sqlite3* db, const std::atomic<bool>* interrupted) const
{
    std::lock_guard<std::mutex> lock(gateMutex_);
    if (!gate_)
        gate_ = OpenSchemaConnection(folder_);
    sqlite3* gate = gate_.get();
    sqlite3_busy_handler(gate, &GateBusy, const_cast<std::atomic<bool>*>(interrupted));
    // Waits out a commit under way in any file, then keeps the next one out
    // until the reader holds its moment in every file.
    auto run = [](sqlite3* on, const std::string& sql) {
        const int rc = sqlite3_exec(on, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw EDatabaseError(ServerErrorText(sqlite3_extended_errcode(on), sqlite3_errmsg(on)));
    };
    run(gate, "BEGIN IMMEDIATE");
    std::string touch = "BEGIN; SELECT 0";
    for (const auto& schema : SchemaNames())
        touch += " + (SELECT count(*) FROM " + schema + ".sqlite_master)";
    try {
        run(db, touch);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(gate, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(gate, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteConnection Server::OpenConnection() const
{
    SqliteConnection db = OpenSchemaConnection(folder_);
    CreateSessionTables(db.get());
    return db;
}

std::string Server::Setting(const std::string& name) const
{
    const SqliteConnection c(OpenSchemaConnection(folder_));
    SqlStatement st(c.get(), "SELECT value FROM korva.server_setting WHERE name = ?1");
    st.Bind(1, name);
    return st.Step() ? st.Text(0) : std::string();
}

void Server::SetSetting(const std::string& name, const std::string& value)
{
    const SqliteConnection c(OpenSchemaConnection(folder_));
    SqlStatement(c.get(), kUpsertSetting).Bind(1, name).Bind(2, value).Run();
}

void Server::SetRolePassword(const std::string& password)
{
    if (password.empty())
        throw EDatabaseError("ORA-01979: missing or invalid password for role 'KORVA_USER' (a senha não pode ser vazia)");
    // The module's file first: should it fail, the stored hash still matches
    // the password the module has.
    WritePrivateFile((fs::path(folder_) / kModuleConfFile).string(), "KORVA_ROLE_PASSWORD=" + password + "\n");
    SetSetting(setting::kRolePasswordHash, MakePasswordHash(password));
}

void Server::SetClockOffset(double seconds)
{
    // A century either way is far more than any test needs, and keeps the
    // server's clock inside the dialect's years.
    if (!(std::fabs(seconds) <= 100 * 365.25 * 86400))
        throw EDatabaseError("deslocamento do relógio inválido: informe segundos, até cem anos para qualquer lado");
    SetSetting(setting::kClockOffset, ShortestPlainText(seconds));
}

void Server::SetFault(const std::string& routine, const std::string& errorText)
{
    if (routine.empty() != errorText.empty())
        throw EDatabaseError("falha injetada sem rotina ou sem texto: informe rotina|texto do erro");
    if (!routine.empty() && routine != "*") {
        std::vector<std::string> path;
        const std::string lower = LowerAscii(routine);
        for (std::size_t from = 0;;) {
            const std::size_t dot = lower.find('.', from);
            path.push_back(lower.substr(from, dot - from));
            if (dot == std::string::npos)
                break;
            from = dot + 1;
        }
        const bool table = path.size() == 2 && catalog_->FindTable(path[0], path[1]);
        if (!table && !catalog_->FindRoutine(path))
            throw EDatabaseError("falha injetada: " + routine + " não é rotina nem tabela do servidor (informe o nome completo, como korva_fin.pkg_titulo_pagar.valor_aberto ou korva_fin.titulo_pagar, ou *)");
    }
    const SqliteConnection c(OpenSchemaConnection(folder_));
    ExecScript(c.get(), "BEGIN");
    try {
        for (const auto& [name, value] : {std::pair<std::string, std::string>{setting::kFaultRoutine, LowerAscii(routine)},
                                          std::pair<std::string, std::string>{setting::kFaultText, errorText}}) {
            SqlStatement(c.get(), kUpsertSetting).Bind(1, name).Bind(2, value).Run();
        }
        ExecScript(c.get(), "COMMIT");
    } catch (...) {
        sqlite3_exec(c.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Server::SetUser(const std::string& name, const std::string& password, const std::vector<double>& companies)
{
    const std::string user = UpperAscii(name);
    if (user.empty())
        throw EDatabaseError("ORA-01935: missing user or role name");
    if (password.empty())
        throw EDatabaseError("ORA-01005: null password given; logon denied (a senha não pode ser vazia)");
    const SqliteConnection c(OpenSchemaConnection(folder_));
    ExecScript(c.get(), "BEGIN");
    try {
        SqlStatement(c.get(), "INSERT INTO korva.usuario (usuario, senha_hash) VALUES (?1, ?2) ON CONFLICT(usuario) DO UPDATE SET senha_hash = excluded.senha_hash")
            .Bind(1, user).Bind(2, MakePasswordHash(password)).Run();
        SqlStatement(c.get(), "DELETE FROM korva.usuario_empresa WHERE usuario = ?1").Bind(1, user).Run();
        SqlStatement right(c.get(), "INSERT OR IGNORE INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES (?1, ?2)");
        for (double company : companies) {
            right.Bind(1, user).Bind(2, company).Run();
            right.Reset();
        }
        ExecScript(c.get(), "COMMIT");
    } catch (...) {
        sqlite3_exec(c.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::string Server::Authenticate(const std::string& name, const std::string& password) const
{
    const std::string user = UpperAscii(name);
    const SqliteConnection c(OpenSchemaConnection(folder_));
    SqlStatement st(c.get(), "SELECT senha_hash FROM korva.usuario WHERE usuario = ?1");
    st.Bind(1, user);
    std::string stored;
    if (st.Step())
        stored = st.Text(0);
    bool valid = false;
    if (stored.empty())
        SpendVerificationWork(password);
    else
        valid = VerifyPassword(password, stored) && !password.empty();
    if (!valid)
        throw EDatabaseError(dialect_error::kLogonDenied);
    if (NeedsRehash(stored)) {
        // An old hash gets the current iteration count now that the password is known;
        // a database opened for reading keeps the old one.
        try {
            SqlStatement(c.get(), "UPDATE korva.usuario SET senha_hash = ?2 WHERE usuario = ?1")
                .Bind(1, user).Bind(2, MakePasswordHash(password)).Run();
        } catch (const EDatabaseError&) {
        }
    }
    return user;
}

} // namespace korva::server
