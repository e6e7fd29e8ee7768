#pragma once
// The dialect's fixed error texts that every driver raises the same way: a
// caller compares them, and a test expects them, on either server.
#include <string>

namespace korva::server::dialect_error {

inline constexpr const char* kNotLoggedOn = "ORA-01012: not logged on";
inline constexpr const char* kInvalidHandle = "ORA-01012: not logged on (invalid session handle)";
inline constexpr const char* kCancelled = "ORA-01013: user requested cancel of current operation";
inline constexpr const char* kReadOnly =
    "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY transaction";
inline constexpr const char* kSnapshotEnded =
    "ORA-01555: snapshot too old: the consistent read ended before the rows were read";
inline constexpr const char* kNotAllBound = "ORA-01008: not all variables bound";
inline constexpr const char* kRoleRefused = "ORA-01979: missing or invalid password for role 'KORVA_USER'";

inline constexpr const char* kLogonDenied = "ORA-01017: invalid username/password; logon denied";
inline constexpr const char* kParentKeyMissing = "ORA-02291: integrity constraint violated - parent key not found";

inline std::string RoleMissing(const std::string& role) { return "ORA-01919: role '" + role + "' does not exist"; }

// The texts that carry the server's own words or names: each driver says
// what it knows of the failure, in the same form.
inline std::string UniqueViolated(const std::string& constraint) { return "ORA-00001: unique constraint (" + constraint + ") violated"; }
inline std::string NullRefused(const std::string& column) { return "ORA-01400: cannot insert NULL into (" + column + ")"; }
inline std::string NoSuchTable(const std::string& message) { return "ORA-00942: table or view does not exist (" + message + ")"; }
inline std::string Busy(const std::string& message)
{
    return "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired (" + message + ")";
}
inline std::string NestedTooDeeply(const std::string& message) { return "statement nested too deeply (" + message + ")"; }
inline std::string Internal(const std::string& message) { return "ORA-00600: internal error: " + message; }

} // namespace korva::server::dialect_error
