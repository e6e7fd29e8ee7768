#include "server/Session.h"

#include "platform/core/Exception.h"
#include "server/DialectErrors.h"
#include "server/Server.h"

#include <map>
#include <mutex>

namespace korva::server {

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

// Live sessions by handle. Handles are plain numbers, never addresses, so a
// stale or forged one can only miss.
std::map<std::uintptr_t, std::weak_ptr<SessionCore>>& Live()
{
    static std::map<std::uintptr_t, std::weak_ptr<SessionCore>> m;
    return m;
}

std::uintptr_t NextHandle()
{
    static std::uintptr_t next = 0x4B0000;
    return ++next;
}

} // namespace

Session::Session(std::shared_ptr<SessionCore> core, bool owner)
    : core_(core), owned_(owner ? core : nullptr), handle_(core->Handle()), owner_(owner)
{
}

std::unique_ptr<Session> Session::Login(const std::string& folder, const std::string& user, const std::string& password)
{
    auto server = Server::Open(folder);
    const std::string name = server->Authenticate(user, password);
    auto core = std::make_shared<SessionCore>(server, name);
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        core->SetHandle(NextHandle());
        Live()[core->Handle()] = core;
    }
    return std::unique_ptr<Session>(new Session(core, true));
}

std::unique_ptr<Session> Session::Attach(std::uintptr_t handle)
{
    std::shared_ptr<SessionCore> core;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Live().find(handle);
        if (it != Live().end())
            core = it->second.lock();
    }
    if (!core || core->Closed())
        throw EDatabaseError(dialect_error::kInvalidHandle);
    return std::unique_ptr<Session>(new Session(core, false));
}

Session::~Session()
{
    try {
        Close();
    } catch (...) {
    }
}

void Session::Close()
{
    if (!owner_) {
        core_.reset();
        return;
    }
    if (!owned_)
        return;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Live().erase(handle_);
    }
    owned_->Close();
    owned_.reset();
    core_.reset();
}

std::shared_ptr<SessionCore> Session::live() const
{
    auto core = core_.lock();
    if (!core || core->Closed())
        throw EDatabaseError(dialect_error::kNotLoggedOn);
    return core;
}

std::unique_ptr<db::DriverCursor> Session::Execute(const std::string& sql, const db::ParamValues& params)
{
    return live()->Execute(sql, params);
}

SessionCore& Session::State() { return *live(); }

void Session::BeginReadSnapshot() { live()->BeginReadSnapshot(); }

void Session::EndReadSnapshot() noexcept
{
    if (auto core = core_.lock())
        core->EndReadSnapshot();
}

void Session::Cancel() noexcept
{
    if (auto core = core_.lock())
        core->Interrupt();
}

} // namespace korva::server
