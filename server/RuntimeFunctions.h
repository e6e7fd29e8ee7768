#pragma once
// The SQLite functions through which adapted statements keep the dialect's
// meaning (dates, number and date text, NULL-as-empty text, the clock, the
// session user). Registered on every session connection.
struct sqlite3;

namespace korva::server {

class SessionCore;

void RegisterRuntimeFunctions(sqlite3* db, SessionCore* session);

// The server clock: the machine's clock plus the offset setting, as a day count.
double ServerNow(double offsetSeconds);

} // namespace korva::server
