#pragma once
// A connection "Data_Base" over the fake driver, registered under a name of
// its own so the embedded server is never involved.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/db/FakeDriver.h"

#include <gtest/gtest.h>

namespace korva::db::fake {

inline ColumnInfo Col(const std::string& name, FieldType type) { return ColumnInfo{name, type}; }

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDriver("Fake_Test", &driver);
        db.DriverName = "FAKE_TEST";
        db.Params().Add("SERVER NAME=fake");
        db.Params().Add("USER NAME=AUDITOR");
    }
    void TearDown() override { RegisterDriver("Fake_Test", nullptr); }

    // A scripted statement with rows.
    void Rows(const std::string& sql, std::vector<ColumnInfo> cols, std::vector<std::vector<Variant>> rows)
    {
        FakeResult r;
        r.columns = std::move(cols);
        r.rows = std::move(rows);
        driver.script[sql] = r;
    }
    // A scripted statement without rows.
    void Dml(const std::string& sql, std::int64_t affected = 0)
    {
        FakeResult r;
        r.rowsAffected = affected;
        driver.script[sql] = r;
    }
    void Fails(const std::string& sql, const std::string& error)
    {
        FakeResult r;
        r.error = error;
        driver.script[sql] = r;
    }

    FakeDriver driver;
    Database db{"Data_Base"};
};

} // namespace korva::db::fake
