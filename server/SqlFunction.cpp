#include "server/SqlFunction.h"

#include "platform/core/Exception.h"
#include "server/SessionCore.h"

#include <sqlite3.h>

#include <new>
#include <string>

namespace korva::server {

namespace {

// What a registration hands SQLite as its user data; SQLite deletes it with
// the connection (or at once when the registration fails).
struct Binding {
    SessionCore* session;
    SqlFunctionBody body;
    const char* routine;
};

void Destroy(void* p) { delete static_cast<Binding*>(p); }

void Dispatch(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const Binding& b = *static_cast<const Binding*>(sqlite3_user_data(ctx));
    Guarded(ctx, b.session, [&] {
        if (b.routine && b.session->FaultOn(b.routine))
            throw EDatabaseError(b.session->FaultText());
        if (b.routine)
            if (auto text = b.session->TakeCallFault(b.routine))
                throw EDatabaseError(*text);
        b.body(ctx, argc, argv);
    });
}

} // namespace

void ReportFailure(sqlite3_context* ctx, SessionCore* session, std::exception_ptr failure) noexcept
{
    std::string text;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "ORA-00600: internal error: unknown failure in a server function";
    }
    if (session)
        session->Raise(ctx, text);
    else
        sqlite3_result_error(ctx, text.c_str(), static_cast<int>(text.size()));
}

SessionCore& SessionOf(sqlite3_context* ctx)
{
    return *static_cast<const Binding*>(sqlite3_user_data(ctx))->session;
}

void RegisterSqlFunction(sqlite3* db, SessionCore* session, const SqlFunctionSpec& spec)
{
    const int flags = SQLITE_UTF8 | (spec.deterministic ? SQLITE_DETERMINISTIC : 0);
    const int from = spec.maxArgs < 0 ? -1 : spec.minArgs;
    const int to = spec.maxArgs < 0 ? -1 : spec.maxArgs;
    for (int n = from; n <= to; ++n) {
        auto* binding = new Binding{session, spec.body, spec.routine};
        const int rc = sqlite3_create_function_v2(db, spec.name, n, flags, binding, Dispatch, nullptr, nullptr, Destroy);
        if (rc != SQLITE_OK)
            throw EDatabaseError(std::string("ORA-00600: internal error: cannot register ") + spec.name + ": " +
                                 sqlite3_errstr(rc));
    }
}

} // namespace korva::server
