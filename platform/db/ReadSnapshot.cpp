#include "platform/db/ReadSnapshot.h"

#include "platform/core/Exception.h"
#include "platform/db/Database.h"

namespace korva::db {

ReadSnapshot::ReadSnapshot(Database& database)
{
    begin(database);
}

ReadSnapshot::ReadSnapshot(const std::string& databaseName)
{
    Database* database = Database::Find(databaseName);
    if (database == nullptr)
        throw EDatabaseError("Database '" + databaseName + "' not found: no connection of that name exists");
    begin(*database);
}

void ReadSnapshot::begin(Database& database)
{
    database.CheckCancel();
    DriverSession& session = database.Session();
    if (database.snapshots_ == 0)
        session.BeginReadSnapshot();
    ++database.snapshots_;
    database_ = &database;
    session_ = &session;
}

ReadSnapshot::~ReadSnapshot()
{
    End();
}

void ReadSnapshot::End() noexcept
{
    if (database_ == nullptr)
        return;
    Database& database = *database_;
    database_ = nullptr;
    if (--database.snapshots_ > 0)
        return;
    // A connection closed or attached elsewhere meanwhile took its
    // transaction with the session it had.
    if (database.CurrentSession() == session_)
        session_->EndReadSnapshot();
}

} // namespace korva::db
