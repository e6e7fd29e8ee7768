#include "tests/support/ScriptedDriver.h"

#include "platform/core/Exception.h"

namespace korva::test {

namespace {

class ScriptedCursor : public db::DriverCursor {
public:
    ScriptedCursor(ScriptedDriver& driver, const ScriptedResult& result) : driver_(driver), result_(result) { ++driver_.liveCursors; }
    ~ScriptedCursor() override { --driver_.liveCursors; }
    const std::vector<db::ColumnInfo>& Columns() const override { return result_.columns; }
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
        if (result_.virtualRows >= 0 && result_.cell)
            return result_.cell(row_, column);
        if (result_.virtualRows >= 0)
            return column == 0 ? Variant::FromDouble(static_cast<double>(row_ + 1)) : Variant::Null();
        return result_.rows.at(static_cast<std::size_t>(row_)).at(static_cast<std::size_t>(column));
    }
    std::int64_t RowsAffected() const override { return result_.rowsAffected; }

private:
    bool failing(std::int64_t row) const { return !failed_ && result_.failAtRow > 0 && row == result_.failAtRow - 1; }

    ScriptedDriver& driver_;
    ScriptedResult result_;
    std::int64_t row_ = -1;
    mutable bool failed_ = false;
};

class ScriptedSession : public db::DriverSession {
public:
    ScriptedSession(ScriptedDriver& driver, std::string name, std::uintptr_t handle, int& counter)
        : driver_(driver), name_(std::move(name)), handle_(handle), counter_(counter)
    {
        ++counter_;
    }
    ~ScriptedSession() override { --counter_; }
    std::unique_ptr<db::DriverCursor> Execute(const std::string& sql, const db::ParamValues& params) override
    {
        return driver_.Run(name_, sql, params);
    }
    std::uintptr_t Handle() const override { return handle_; }

private:
    ScriptedDriver& driver_;
    std::string name_;
    std::uintptr_t handle_;
    int& counter_;
};

} // namespace

std::uintptr_t ScriptedDriver::OpenHostSession()
{
    const std::uintptr_t h = nextHandle_++;
    hostOpen_[h] = true;
    return h;
}

bool ScriptedDriver::HostSessionOpen(std::uintptr_t handle) const
{
    auto it = hostOpen_.find(handle);
    return it != hostOpen_.end() && it->second;
}

std::unique_ptr<db::DriverSession> ScriptedDriver::Login(const db::ParamLines& params)
{
    logins.push_back(params);
    if (!loginError.empty())
        throw EDatabaseError(loginError);
    return std::make_unique<ScriptedSession>(*this, "login", 0x1, openLoginSessions);
}

std::unique_ptr<db::DriverSession> ScriptedDriver::Attach(std::uintptr_t handle)
{
    if (!HostSessionOpen(handle))
        throw EDatabaseError("ORA-03114: not connected to ORACLE");
    return std::make_unique<ScriptedSession>(*this, "host:" + std::to_string(handle), handle, liveViews);
}

std::unique_ptr<db::DriverCursor> ScriptedDriver::Run(const std::string& session, const std::string& sql, const db::ParamValues& params)
{
    sent.push_back({session, sql, params});
    auto it = script.find(sql);
    if (it == script.end())
        throw EDatabaseError("ORA-00942: table or view does not exist");
    if (!it->second.error.empty())
        throw EDatabaseError(it->second.error);
    return std::make_unique<ScriptedCursor>(*this, it->second);
}

} // namespace korva::test
