#pragma once
// A connection over a ScriptedDriver of its own, whose statements are names
// of row sets made in the test: exact column types (the embedded server
// reports every number as a float), values made on demand (a million rows
// cost nothing to keep), and a fault at a chosen row.
//
//   test::RowsDatabase db;                   // connection "Data_Base"
//   db.Define("linhas", {{"CODIGO", FieldType::Integer}, ...}, 2,
//             [](std::int64_t r, int c) { return Variant(...); });
//   db::Query q; q.SetSQL({"linhas"}); q.Open();
#include "platform/core/Variant.h"
#include "platform/db/Database.h"
#include "tests/support/ScriptedDriver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva::test {

class RowsDatabase {
public:
    // The driver is registered under driverName, or a name of its own when
    // none is given, until the object goes.
    explicit RowsDatabase(const std::string& connectionName = "Data_Base", const std::string& driverName = {});
    ~RowsDatabase();
    RowsDatabase(const RowsDatabase&) = delete;
    RowsDatabase& operator=(const RowsDatabase&) = delete;

    // The statement text `name` returns this row set.
    void Define(const std::string& name, std::vector<db::ColumnInfo> columns, std::int64_t rows, CellSource cell);
    // Fixed rows given as values.
    void DefineRows(const std::string& name, std::vector<db::ColumnInfo> columns, std::vector<std::vector<Variant>> rows);
    // The script of a statement, for a fault or a change (throws when none).
    ScriptedResult& Get(const std::string& name);

    ScriptedDriver& Driver() { return driver_; }
    db::Database& Database() { return *database_; }

private:
    ScriptedDriver driver_;
    std::string driverName_;
    std::unique_ptr<db::Database> database_;
};

} // namespace korva::test
