#include "tests/support/RowsDriver.h"

#include "platform/core/Exception.h"

namespace korva::test {

RowsDatabase::RowsDatabase(const std::string& connectionName, const std::string& driverName)
    : driverName_(driverName.empty() ? "ROWS_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) : driverName)
{
    db::RegisterDriver(driverName_, &driver_);
    database_ = std::make_unique<db::Database>(connectionName);
    database_->DriverName = driverName_;
}

RowsDatabase::~RowsDatabase()
{
    database_.reset();
    db::RegisterDriver(driverName_, nullptr);
}

void RowsDatabase::Define(const std::string& name, std::vector<db::ColumnInfo> columns, std::int64_t rows,
                          CellSource cell)
{
    ScriptedResult r;
    r.columns = std::move(columns);
    r.virtualRows = rows;
    r.cell = std::move(cell);
    driver_.script[name] = std::move(r);
}

void RowsDatabase::DefineRows(const std::string& name, std::vector<db::ColumnInfo> columns,
                              std::vector<std::vector<Variant>> rows)
{
    ScriptedResult r;
    r.columns = std::move(columns);
    r.rows = std::move(rows);
    driver_.script[name] = std::move(r);
}

ScriptedResult& RowsDatabase::Get(const std::string& name)
{
    auto it = driver_.script.find(name);
    if (it == driver_.script.end())
        throw EDatabaseError("ORA-00942: table or view does not exist");
    return it->second;
}

} // namespace korva::test
