#pragma once
// The host's and the tests' way into the embedded server: log in on a
// database folder, get the session's handle, run statements of the suite's
// dialect (the same path the driver uses), close.
#include "platform/db/Driver.h"
#include "server/SessionCore.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korva::server {

class Session : public db::DriverSession {
public:
    // Throws EDatabaseError: ORA-01017 for a wrong user or password, ORA-12154
    // for a folder without a database.
    static std::unique_ptr<Session> Login(const std::string& folder, const std::string& user, const std::string& password);
    // A view of a live session: it runs statements on that session and never
    // closes it. Throws EDatabaseError ORA-01012 for a handle that is not a
    // live session of this process.
    static std::unique_ptr<Session> Attach(std::uintptr_t handle);

    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::unique_ptr<db::DriverCursor> Execute(const std::string& sql, const db::ParamValues& params) override;
    std::unique_ptr<db::DriverCursor> Execute(const std::string& sql) { return Execute(sql, {}); }
    std::uintptr_t Handle() const override { return handle_; }
    void BeginReadSnapshot() override;
    void EndReadSnapshot() noexcept override;
    void Cancel() noexcept override;

    // Ends the session (owner only; a view just lets go). Cursors still open
    // fail with ORA-01012 from then on.
    void Close();
    bool Owner() const { return owner_; }

    // The session's state, for the host and for tests.
    SessionCore& State();

private:
    Session(std::shared_ptr<SessionCore> core, bool owner);
    std::shared_ptr<SessionCore> live() const;

    std::weak_ptr<SessionCore> core_;
    std::shared_ptr<SessionCore> owned_;
    std::uintptr_t handle_;
    bool owner_;
};

} // namespace korva::server
