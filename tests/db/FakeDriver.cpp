#include "tests/db/FakeDriver.h"

#include "platform/core/Exception.h"

namespace korva::db::fake {

namespace {

class FakeCursor : public DriverCursor {
public:
    FakeCursor(FakeDriver& driver, const FakeResult& result) : driver_(driver), result_(result) { ++driver_.liveCursors; }
    ~FakeCursor() override { --driver_.liveCursors; }
    const std::vector<ColumnInfo>& Columns() const override { return result_.columns; }
    bool Next() override
    {
        const std::int64_t total = result_.virtualRows >= 0 ? result_.virtualRows
                                                            : static_cast<std::int64_t>(result_.rows.size());
        if (result_.columns.empty() || row_ + 1 >= total)
            return false;
        if (failing(row_ + 1) && result_.failAtColumn < 0) {
            failed_ = true;
            throw EDatabaseError(result_.fetchError);
        }
        ++row_;
        ++driver_.rowsRead;
        return true;
    }
    Variant Value(int column) const override
    {
        if (failing(row_) && column == result_.failAtColumn) {
            failed_ = true;
            throw EDatabaseError(result_.fetchError);
        }
        if (result_.virtualRows >= 0)
            return column == 0 ? Variant::FromDouble(static_cast<double>(row_ + 1)) : Variant::Null();
        return result_.rows.at(static_cast<std::size_t>(row_)).at(static_cast<std::size_t>(column));
    }
    std::int64_t RowsAffected() const override { return result_.rowsAffected; }

private:
    bool failing(std::int64_t row) const { return !failed_ && result_.failAtRow > 0 && row == result_.failAtRow - 1; }

    FakeDriver& driver_;
    FakeResult result_;
    std::int64_t row_ = -1;
    mutable bool failed_ = false;
};

class FakeSession : public DriverSession {
public:
    FakeSession(FakeDriver& driver, std::string name, std::uintptr_t handle, int& counter)
        : driver_(driver), name_(std::move(name)), handle_(handle), counter_(counter)
    {
        ++counter_;
    }
    ~FakeSession() override { --counter_; }
    std::unique_ptr<DriverCursor> Execute(const std::string& sql, const ParamValues& params) override
    {
        return driver_.Run(name_, sql, params);
    }
    std::uintptr_t Handle() const override { return handle_; }

private:
    FakeDriver& driver_;
    std::string name_;
    std::uintptr_t handle_;
    int& counter_;
};

} // namespace

std::uintptr_t FakeDriver::OpenHostSession()
{
    const std::uintptr_t h = nextHandle_++;
    hostOpen_[h] = true;
    return h;
}

bool FakeDriver::HostSessionOpen(std::uintptr_t handle) const
{
    auto it = hostOpen_.find(handle);
    return it != hostOpen_.end() && it->second;
}

std::unique_ptr<DriverSession> FakeDriver::Login(const ParamLines& params)
{
    logins.push_back(params);
    if (!loginError.empty())
        throw EDatabaseError(loginError);
    return std::make_unique<FakeSession>(*this, "login", 0x1, openLoginSessions);
}

std::unique_ptr<DriverSession> FakeDriver::Attach(std::uintptr_t handle)
{
    if (!HostSessionOpen(handle))
        throw EDatabaseError("ORA-03114: not connected to ORACLE");
    return std::make_unique<FakeSession>(*this, "host:" + std::to_string(handle), handle, liveViews);
}

std::unique_ptr<DriverCursor> FakeDriver::Run(const std::string& session, const std::string& sql, const ParamValues& params)
{
    sent.push_back({session, sql, params});
    auto it = script.find(sql);
    if (it == script.end())
        throw EDatabaseError("ORA-00942: table or view does not exist");
    if (!it->second.error.empty())
        throw EDatabaseError(it->second.error);
    return std::make_unique<FakeCursor>(*this, it->second);
}

} // namespace korva::db::fake
