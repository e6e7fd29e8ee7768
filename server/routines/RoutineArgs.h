#pragma once
// A routine's arguments as SQLite hands them and its result: numbers arrive
// as numbers, text goes through the session's formats as the server
// converts it (NlsError when it does not read), NULL stays absent.
#include "server/NlsFormat.h"
#include "server/SessionCore.h"
#include "server/routines/RoutineCache.h"

#include <sqlite3.h>

#include <optional>
#include <string>

namespace korva::server::routines {

inline std::optional<std::string> OptText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    const unsigned char* t = sqlite3_value_text(v);
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

// A number or text read by `parse`; empty text is NULL.
template <class Parse>
std::optional<double> OptValue(sqlite3_value* v, Parse parse)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return std::nullopt;
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    const auto text = OptText(v);
    if (!text || text->empty())
        return std::nullopt;
    return parse(*text);
}

inline std::optional<double> OptNumber(const SessionCore& s, sqlite3_value* v)
{
    return OptValue(v, [&s](const std::string& text) { return ParseNumber(text, s.nls); });
}

inline std::optional<double> OptDate(const SessionCore& s, sqlite3_value* v)
{
    return OptValue(v, [&s](const std::string& text) { return ParseDate(text, s.nls.dateFormat); });
}

inline void ResultNumber(sqlite3_context* ctx, std::optional<double> v)
{
    if (!v)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, *v);
}

// Answers a routine's call from its last answer in this statement when the
// arguments are the same (RoutineCache::LastAnswer), else computes it.
template <class Routine, class Compute>
void AnswerRemembered(sqlite3_context* ctx, SessionCore& s, const RoutineArgs& args, Compute compute)
{
    RoutineCache& cache = s.Routines();
    if (const auto* last = cache.LastAnswer<Routine>(args))
        return ResultNumber(ctx, *last);
    const std::optional<double> value = compute();
    cache.KeepAnswer<Routine>(args, value);
    ResultNumber(ctx, value);
}

} // namespace korva::server::routines
