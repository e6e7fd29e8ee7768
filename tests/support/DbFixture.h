#pragma once
// The database layer's fixture: a connection "Data_Base" over a scripted
// driver registered under a name of its own ("Fake_Test"), so the servers
// are never involved.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/RowsDriver.h"

#include <gtest/gtest.h>

namespace korva::test {

inline db::ColumnInfo Col(const std::string& name, db::FieldType type) { return db::ColumnInfo{name, type}; }

class DbFixture : public ::testing::Test {
protected:
    DbFixture()
    {
        db.DriverName = "FAKE_TEST";
        db.Params().Add("SERVER NAME=fake");
        db.Params().Add("USER NAME=AUDITOR");
    }

    // A scripted statement with rows.
    void Rows(const std::string& sql, std::vector<db::ColumnInfo> cols, std::vector<std::vector<Variant>> rows)
    {
        rows_.DefineRows(sql, std::move(cols), std::move(rows));
    }
    // A scripted statement without rows.
    void Dml(const std::string& sql, std::int64_t affected = 0)
    {
        ScriptedResult r;
        r.rowsAffected = affected;
        driver.script[sql] = r;
    }
    void Fails(const std::string& sql, const std::string& error)
    {
        ScriptedResult r;
        r.error = error;
        driver.script[sql] = r;
    }

private:
    RowsDatabase rows_{"Data_Base", "Fake_Test"};

protected:
    ScriptedDriver& driver = rows_.Driver();
    korva::db::Database& db = rows_.Database();
};

} // namespace korva::test
