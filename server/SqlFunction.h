#pragma once
// The one way SQLite calls into the server's code: the runtime functions of
// the adapted statements, the stored routines and the compensated sum are all
// registered here and run behind the same guard. A body reports a failure by
// throwing (EDatabaseError, NlsError, anything from std::exception); the guard
// turns it into the statement's error with the exception's text, so nothing
// ever unwinds through SQLite's C frames.
#include <exception>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace korva::server {

class SessionCore;

using SqlFunctionBody = void (*)(sqlite3_context* ctx, int argc, sqlite3_value** argv);

struct SqlFunctionSpec {
    const char* name;          // the SQLite name the adapter emits
    int minArgs;
    int maxArgs;               // -1: any number
    bool deterministic;        // false for what reads the clock, the session or tables
    SqlFunctionBody body;
    // A stored routine's dotted name: the fault setting naming it makes the
    // call fail with the fault's text before the body runs. Null for the
    // runtime functions.
    const char* routine = nullptr;
};

// Registers the function under each of its argument counts; throws
// EDatabaseError when SQLite refuses one.
void RegisterSqlFunction(sqlite3* db, SessionCore* session, const SqlFunctionSpec& spec);

// The session a registered body runs for.
SessionCore& SessionOf(sqlite3_context* ctx);

// Ends the call with the text of the exception in flight; the session (when
// there is one) keeps the text so the statement reports it unchanged.
void ReportFailure(sqlite3_context* ctx, SessionCore* session, std::exception_ptr failure) noexcept;

// Runs body, reporting whatever it throws as the call's error.
template <class Body>
void Guarded(sqlite3_context* ctx, SessionCore* session, Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
        ReportFailure(ctx, session, std::current_exception());
    }
}

} // namespace korva::server
