#pragma once
// A database driver whose statements are names of row sets made in the test:
// exact column types (the embedded server reports every number as a float),
// values made on demand (a million rows cost nothing to keep), and a fault at
// a chosen row.
//
//   test::RowsDatabase db;                   // connection "Data_Base"
//   db.Define("linhas", {{"CODIGO", FieldType::Integer}, ...}, 2,
//             [](std::int64_t r, int c) { return Variant(...); });
//   db::Query q; q.SetSQL({"linhas"}); q.Open();
#include "platform/core/Variant.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korva::test {

using CellSource = std::function<Variant(std::int64_t row, int column)>;

struct RowSet {
    std::vector<db::ColumnInfo> columns;
    std::int64_t rows = 0;
    CellSource cell;
    std::int64_t failAtRow = -1; // fetching this row fails with an ORA text
};

class RowsDatabase {
public:
    explicit RowsDatabase(const std::string& connectionName = "Data_Base");
    ~RowsDatabase();

    // The statement text `name` (trimmed) returns this row set.
    void Define(const std::string& name, std::vector<db::ColumnInfo> columns, std::int64_t rows, CellSource cell);
    RowSet& Get(const std::string& name);
    // Fixed rows given as values.
    void DefineRows(const std::string& name, std::vector<db::ColumnInfo> columns, std::vector<std::vector<Variant>> rows);

    db::Database& Database() { return *database_; }

private:
    class Driver;
    std::map<std::string, RowSet> sets_;
    std::unique_ptr<Driver> driver_;
    std::string driverName_;
    std::unique_ptr<db::Database> database_;
};

} // namespace korva::test
