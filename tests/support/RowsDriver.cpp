#include "tests/support/RowsDriver.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"

namespace korva::test {

namespace {

class Cursor : public db::DriverCursor {
public:
    explicit Cursor(const RowSet& set) : set_(set) {}
    const std::vector<db::ColumnInfo>& Columns() const override { return set_.columns; }
    bool Next() override
    {
        ++row_;
        if (row_ == set_.failAtRow)
            throw EDatabaseError("ORA-01013: user requested cancel of current operation");
        return row_ < set_.rows;
    }
    Variant Value(int column) const override { return set_.cell(row_, column); }
    std::int64_t RowsAffected() const override { return 0; }

private:
    const RowSet& set_;
    std::int64_t row_ = -1;
};

} // namespace

class RowsDatabase::Driver : public db::Driver, public db::DriverSession {
public:
    explicit Driver(RowsDatabase& owner) : owner_(owner) {}
    std::unique_ptr<db::DriverSession> Login(const db::ParamLines&) override
    {
        return std::make_unique<View>(*this);
    }
    std::unique_ptr<db::DriverSession> Attach(std::uintptr_t) override { return std::make_unique<View>(*this); }
    std::unique_ptr<db::DriverCursor> Execute(const std::string& sql, const db::ParamValues&) override
    {
        return std::make_unique<Cursor>(owner_.Get(Trim(sql)));
    }
    std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(this); }

private:
    class View : public db::DriverSession {
    public:
        explicit View(Driver& d) : d_(d) {}
        std::unique_ptr<db::DriverCursor> Execute(const std::string& sql, const db::ParamValues& p) override
        {
            return d_.Execute(sql, p);
        }
        std::uintptr_t Handle() const override { return d_.Handle(); }

    private:
        Driver& d_;
    };
    RowsDatabase& owner_;
};

RowsDatabase::RowsDatabase(const std::string& connectionName)
    : driver_(std::make_unique<Driver>(*this)),
      driverName_("ROWS_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))
{
    db::RegisterDriver(driverName_, driver_.get());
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
    RowSet& s = sets_[name];
    s.columns = std::move(columns);
    s.rows = rows;
    s.cell = std::move(cell);
    s.failAtRow = -1;
}

void RowsDatabase::DefineRows(const std::string& name, std::vector<db::ColumnInfo> columns,
                              std::vector<std::vector<Variant>> rows)
{
    auto data = std::make_shared<std::vector<std::vector<Variant>>>(std::move(rows));
    const auto n = static_cast<std::int64_t>(data->size());
    Define(name, std::move(columns), n,
           [data](std::int64_t r, int c) { return (*data)[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; });
}

RowSet& RowsDatabase::Get(const std::string& name)
{
    auto it = sets_.find(name);
    if (it == sets_.end())
        throw EDatabaseError("ORA-00942: table or view does not exist");
    return it->second;
}

} // namespace korva::test
