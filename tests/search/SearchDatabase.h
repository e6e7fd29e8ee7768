#pragma once
// A small warehouse database for the search dialog's tests: a scale-0 demo
// database in a temporary folder, a logged-in session, the connection
// "Data_Base" attached to it, and a handful of warehouses of our own.
#include "platform/db/Database.h"
#include "server/Session.h"
#include "tests/support/TempDatabase.h"

#include <memory>
#include <string>

namespace korva::search::test {

class SearchDatabase {
public:
    // Created on first use, kept for the whole test program.
    static SearchDatabase& Get();

    server::Session& Session() { return *session_; }
    db::Database& Database() { return *connection_; }
    std::string Folder() const { return database_.Folder(); }

    // The warehouse statement of the balance sheet window with no company
    // chosen and no warehouse typed yet: columns "Código" and "Descrição".
    static std::string WarehouseStatement();

private:
    SearchDatabase();
    korva::test::TempDatabase database_{"search"};
    std::unique_ptr<server::Session> session_;
    std::unique_ptr<db::Database> connection_;
};

} // namespace korva::search::test
