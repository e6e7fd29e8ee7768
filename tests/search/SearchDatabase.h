#pragma once
// A small warehouse database for the search dialog's tests: a scale-0 demo
// database in a temporary folder, a logged-in session, the connection
// "Data_Base" attached to it, and a handful of warehouses of our own.
#include "platform/db/Database.h"
#include "server/Session.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace korva::search::test {

class SearchDatabase {
public:
    // Created on first use, kept for the whole test program.
    static SearchDatabase& Get();

    server::Session& Session() { return *session_; }
    db::Database& Database() { return *database_; }
    std::string Folder() const { return dir_.path().toStdString(); }

    // The warehouse statement of the balance sheet window with no company
    // chosen and no warehouse typed yet: columns "Código" and "Descrição".
    static std::string WarehouseStatement();

private:
    SearchDatabase();
    QTemporaryDir dir_;
    std::unique_ptr<server::Session> session_;
    std::unique_ptr<db::Database> database_;
};

} // namespace korva::search::test
