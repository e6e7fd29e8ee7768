#include "platform/db/Database.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <vector>

namespace korva::db {

namespace {

// Every live connection, in order of creation. Queries find theirs by name at
// the moment they run, so a connection may be created after its queries.
std::vector<Database*>& Registry()
{
    static std::vector<Database*> databases;
    return databases;
}

Driver& Available(Driver* driver, const std::string& driverName)
{
    if (driver == nullptr)
        throw EDatabaseError("Database driver '" + driverName + "' is not available");
    return *driver;
}

} // namespace

Database::Database(std::string databaseName) : name_(std::move(databaseName))
{
    Registry().push_back(this);
}

Database::~Database()
{
    Close();
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Database::SetDatabaseName(const std::string& name)
{
    // Open queries were resolved under the old name; they must not outlive it.
    Close();
    name_ = name;
}

Database* Database::Find(const std::string& name)
{
    for (Database* db : Registry())
        if (SameText(db->name_, name))
            return db;
    return nullptr;
}

void Database::Open()
{
    if (session_)
        return;
    Driver& driver = Available(FindDriverFor(DriverName, params_.Lines()), DriverName);
    session_ = driver.Login(params_.Lines());
    attached_ = false;
    // The set-up handler runs its own queries on this very connection, so the
    // connection counts as open before it runs. If the handler fails the
    // session stays up and the error goes to whoever needed the connection;
    // the set-up is not tried again while the session lives.
    if (AfterConnect)
        AfterConnect(*this);
}

void Database::Close()
{
    CloseDataSets();
    // For an attached session this drops only our view; the host keeps its own.
    if (session_ && snapshots_ > 0)
        session_->EndReadSnapshot();
    session_.reset();
    attached_ = false;
}

void Database::CloseDataSets()
{
    // Closing a query unregisters it, so walk a copy.
    const std::vector<Query*> open(openQueries_.begin(), openQueries_.end());
    for (Query* q : open)
        q->Close();
    openQueries_.clear();
}

void Database::AttachHandle(std::uintptr_t handle)
{
    Close();
    Driver& driver = Available(FindDriverOwning(DriverName, handle), DriverName);
    // Only a session the driver accepts replaces the closed state; a refused
    // handle leaves the connection closed and its parameters as they were.
    std::unique_ptr<DriverSession> view = driver.Attach(handle);
    session_ = std::move(view);
    attached_ = true;
}

void Database::DetachHandle()
{
    CloseDataSets();
    session_.reset();
    attached_ = false;
}

DriverSession& Database::Session()
{
    if (!session_)
        Open();
    if (!session_) // the set-up handler closed the connection again
        throw EDatabaseError("Database '" + name_ + "' is not connected");
    return *session_;
}

void Database::RequestCancel() noexcept
{
    cancelRequested_.store(true);
    // The session pointer is stable during a run: only the thread that owns
    // the connection opens or closes it, and never while its run goes on.
    if (session_)
        session_->Cancel();
}

void Database::CheckCancel() const
{
    if (CancelRequested())
        throw EDatabaseError("ORA-01013: user requested cancel of current operation");
}

void Database::RegisterOpen(Query* q)
{
    openQueries_.insert(q);
}

void Database::UnregisterOpen(Query* q)
{
    openQueries_.erase(q);
}

} // namespace korva::db
