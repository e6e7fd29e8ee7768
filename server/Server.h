#pragma once
// One database folder as the server sees it: its files, its catalog, its
// settings and its users. One object per folder and process, shared by every
// session on that folder.
#include "server/AsciiCase.h"
#include "server/DemoCredentials.h"
#include "server/PrivateFile.h"
#include "server/ServerCatalog.h"
#include "server/SqlStatement.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace korva::server {

// Names of the rows of korva.server_setting.
namespace setting {
inline constexpr const char* kRolePasswordHash = "role_password_hash";
inline constexpr const char* kClockOffset = "clock_offset_seconds";
inline constexpr const char* kFaultRoutine = "fault_routine";
inline constexpr const char* kFaultText = "fault_text";
} // namespace setting

class Server {
public:
    // The server of an existing database folder; the same object for every
    // spelling of the folder's path. Throws EDatabaseError when the folder
    // holds no database.
    static std::shared_ptr<Server> Open(const std::string& folder);
    // A new database is the administration's to create
    // (server/admin/CreateDatabase.h).
    static bool Exists(const std::string& folder);

    const std::string& Folder() const { return folder_; }
    const ServerCatalog& GetCatalog() const { return *catalog_; }

    // A new connection with every schema attached and the connection's
    // pragmas set.
    SqliteConnection OpenConnection() const;
    // Begins a read transaction on every schema file of a connection of
    // this folder, at one moment for all: meanwhile a connection of the
    // server's own holds every file's write lock, so no commit (of this
    // process or another) can land in one file and not yet in the next.
    // The wait for a commit under way ends early once *interrupted is set.
    void BeginConsistentRead(sqlite3* db, const std::atomic<bool>* interrupted = nullptr) const;

    std::string Setting(const std::string& name) const;
    void SetSetting(const std::string& name, const std::string& value);
    void SetRolePassword(const std::string& password); // also rewrites module.conf
    void SetClockOffset(double seconds);
    // routine: a routine's dotted name (korva_fin.pkg_titulo_pagar.valor_aberto)
    // or "*" for every statement; an empty routine clears the fault.
    void SetFault(const std::string& routine, const std::string& errorText);
    void ClearFault() { SetFault("", ""); }

    // Creates or replaces a user (names are kept in upper case) with rights
    // to the given companies.
    void SetUser(const std::string& name, const std::string& password, const std::vector<double>& companies);
    // The user's name in upper case when the password is right; throws
    // EDatabaseError ORA-01017 otherwise.
    std::string Authenticate(const std::string& name, const std::string& password) const;

    explicit Server(std::string folder); // use Open
    ~Server();

private:
    std::string folder_;
    std::unique_ptr<ServerCatalog> catalog_;
    mutable std::mutex gateMutex_;
    mutable SqliteConnection gate_; // opened at the first consistent read
};

// The file of a schema in a database folder.
std::string SchemaFile(const std::string& folder, const std::string& schema);
// Opens a fresh connection on a folder without the registry (used by the
// database's creation): every schema file of the folder attached. Only `init`
// creates the files: otherwise a missing one fails with its name, and a file
// the process may not write is attached for reading.
SqliteConnection OpenSchemaConnection(const std::string& folder, bool create = false);

} // namespace korva::server
