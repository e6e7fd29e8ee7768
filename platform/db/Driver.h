#pragma once
// What the database access layer needs of a database server. The embedded
// server implements it; the module reaches the server only through it. This
// layer links no driver: each driver library offers a registration function
// that the start-up code of the programs (and the module's load) calls once,
// naming the driver as connections name it (Database::DriverName).
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korva::db {

enum class FieldType { Unknown, Float, DateTime, String, Integer, Blob };

struct ColumnInfo {
    std::string name; // as the server reports it (unquoted names in upper case)
    FieldType type = FieldType::Unknown;
};

// Bind values by parameter name, compared without regard to case. Keys are
// stored upper-cased. A value of kind Empty is bound as NULL; so is empty text.
using ParamValues = std::map<std::string, Variant>;

// An executing statement. Rows are fetched one at a time as next() is called;
// nothing is read ahead beyond what the server itself buffers.
class DriverCursor {
public:
    virtual ~DriverCursor() = default;
    // Empty for statements that return no rows (DML, blocks).
    virtual const std::vector<ColumnInfo>& Columns() const = 0;
    // Moves to the next row; false at the end (and for statements without rows).
    virtual bool Next() = 0;
    // Value of a column of the current row: Null, Double, Date, String or Blob.
    virtual Variant Value(int column) const = 0;
    // Rows changed by a DML statement (0 for queries).
    virtual std::int64_t RowsAffected() const = 0;
};

class DriverSession {
public:
    virtual ~DriverSession() = default;
    // Runs one statement of the server's dialect with its bind values. Errors
    // throw EDatabaseError with the server's message text.
    virtual std::unique_ptr<DriverCursor> Execute(const std::string& sql, const ParamValues& params) = 0;
    // The handle by which another program (or an attach) can reach this session.
    virtual std::uintptr_t Handle() const = 0;

    // One consistent state of the whole database for the statements that run
    // between the two calls (ReadSnapshot scopes them): what other sessions
    // commit meanwhile stays out of sight. Only reads run inside it; a
    // statement that writes fails with ORA-01456. Cursors still open when it
    // begins are read to their end first (they belong to the moment before);
    // cursors still open when it ends fail at their next row. Ending never
    // throws. A driver without transactions keeps the defaults.
    virtual void BeginReadSnapshot() {}
    virtual void EndReadSnapshot() noexcept {}
    // Interrupts the statement running on this session; callable from any
    // thread while another thread runs it. The statement then fails with
    // ORA-01013. A call while nothing runs may be lost: callers keep their own
    // flag (Database::RequestCancel).
    virtual void Cancel() noexcept {}
};

// Parameter list of a connection: lines NAME=value.
using ParamLines = std::vector<std::string>;

// The value of the first line whose name (spaces around it ignored) matches,
// without regard to case; empty when none does. Inline: the drivers' shared
// libraries read parameter lists without linking the database layer.
inline std::string ParamValue(const ParamLines& params, const std::string& name)
{
    const std::string wanted = UpperCase(name);
    for (const std::string& line : params) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        while (!key.empty() && key.front() == ' ')
            key.erase(key.begin());
        if (UpperCase(key) == wanted)
            return line.substr(eq + 1);
    }
    return {};
}

class Driver {
public:
    virtual ~Driver() = default;
    // Logs in with the connection's parameter list (server location, user
    // name, password). The returned session is closed when destroyed.
    virtual std::unique_ptr<DriverSession> Login(const ParamLines& params) = 0;
    // A view of a live session that another program opened. Destroying the
    // view leaves that session open. Throws EDatabaseError for a handle that is
    // not a live session of this server.
    virtual std::unique_ptr<DriverSession> Attach(std::uintptr_t handle) = 0;
    // True when the parameter list names a server of this driver's own kind,
    // whatever driver name the connection carries (a PostgreSQL URI): the
    // connection then logs in through this driver.
    virtual bool Serves(const ParamLines&) const { return false; }
    // True when the handle is a live session of this driver in this process.
    virtual bool Owns(std::uintptr_t) const { return false; }
};

// The driver registered under a name, compared without regard to case;
// nullptr when none is.
Driver* FindDriver(const std::string& name);
// A later registration under the same name replaces the earlier one; a null
// driver takes the name away again. The driver must outlive its registration.
void RegisterDriver(const std::string& name, Driver* driver);
// The driver a log-in with this parameter list goes to: a registered driver
// that serves the list, else the one registered under name; nullptr when none.
Driver* FindDriverFor(const std::string& name, const ParamLines& params);
// The driver an attach of this handle goes to: a registered driver that owns
// the handle, else the one registered under name (which refuses it).
Driver* FindDriverOwning(const std::string& name, std::uintptr_t handle);

} // namespace korva::db
