#include "server/SqliteErrorText.h"

#include "server/AsciiCase.h"
#include "server/DialectErrors.h"
#include "server/ErrorMessages.h"

#include <sqlite3.h>

#include <cstring>

namespace korva::server {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string After(const std::string& s, const char* prefix) { return s.substr(std::strlen(prefix)); }

} // namespace

std::string ServerErrorText(int rc, const std::string& message)
{
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return dialect_error::UniqueViolated(UpperAscii(StartsWith(message, "UNIQUE constraint failed: ") ? After(message, "UNIQUE constraint failed: ") : message));
    case SQLITE_CONSTRAINT_NOTNULL:
        return dialect_error::NullRefused(UpperAscii(StartsWith(message, "NOT NULL constraint failed: ") ? After(message, "NOT NULL constraint failed: ") : message));
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return dialect_error::kParentKeyMissing;
    case SQLITE_BUSY:
    case SQLITE_BUSY_SNAPSHOT:
    case SQLITE_BUSY_TIMEOUT:
    case SQLITE_LOCKED:
    case SQLITE_LOCKED_SHAREDCACHE:
        return dialect_error::Busy(message);
    case SQLITE_INTERRUPT:
        return dialect_error::kCancelled;
    case SQLITE_FULL:
        return DiskFullText(message);
    default:
        break;
    }
    // A server function's own error (one that runs without a session) is already the server's text.
    if (rc == SQLITE_ERROR && StartsWith(message, "ORA-"))
        return message;
    if (StartsWith(message, "parser stack overflow") || StartsWith(message, "Expression tree is too large"))
        return dialect_error::NestedTooDeeply(message);
    if (StartsWith(message, "no such table"))
        return dialect_error::NoSuchTable(message);
    if (StartsWith(message, "no such column: "))
        return "ORA-00904: \"" + UpperAscii(After(message, "no such column: ")) + "\": invalid identifier";
    if (StartsWith(message, "no such function: "))
        return "ORA-00904: \"" + UpperAscii(After(message, "no such function: ")) + "\": invalid identifier";
    return dialect_error::Internal(message);
}

} // namespace korva::server
