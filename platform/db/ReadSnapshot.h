#pragma once
// One consistent state of the database for a run of reads: a report's
// queries, its header lookups and whatever else the run reads see the
// database as it was at one moment, whatever other sessions commit meanwhile.
//
//   data::InsereClausulaIn(...);      // writes come first, outside it
//   {
//       db::ReadSnapshot snapshot(database);
//       queries.Abre();               // every statement sees the same moment
//       ... read every row the run needs ...
//   }                                 // ended here, on every path
//
// It ends when the object goes (or at End), so a preview left open holds no
// transaction on a shared server. A snapshot begun while another is open on
// the same connection joins it and ends nothing.
#include <string>

namespace korva::db {

class Database;
class DriverSession;

class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& database);
    // The connection of that name (a query's DatabaseName).
    explicit ReadSnapshot(const std::string& databaseName = "Data_Base");
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // Ends it now; later calls and the destructor do nothing.
    void End() noexcept;
    bool Active() const { return database_ != nullptr; }

private:
    void begin(Database& database);
    Database* database_ = nullptr;
    DriverSession* session_ = nullptr; // the session it was begun on
};

} // namespace korva::db
