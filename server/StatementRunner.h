#pragma once
// What every driver of the dialect does the same way with a statement once it
// is translated: the translations kept per session, the refusal of a write
// inside a consistent read, the rule that a block runs as one unit, and the
// role check. A driver supplies only how its server runs one statement, opens
// and ends a unit, and enables the role (StatementTarget).
#include "platform/db/Driver.h"
#include "server/Adapter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace korva::server {

// A session's translations by key (the text, and for a target that types its
// parameters, the kinds of the values bound). The windows run the same few
// statements again and again, and each routine call builds its query anew:
// a text is translated once per session.
class TranslationCache {
public:
    // The translation kept under key, or translate()'s, kept from now on;
    // the adapter's refusal comes back as EDatabaseError.
    std::shared_ptr<const Translation> Get(const std::string& key, const std::function<Translation()>& translate);
    // Forgets every translation (the catalog they were made from changed).
    void Clear() { entries_.clear(); }

private:
    static constexpr std::size_t kSize = 512;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> entries_;
};

// The field type the database layer shows for a column of the dialect.
db::FieldType FieldTypeOf(ValueType t);

class StatementTarget {
public:
    virtual ~StatementTarget() = default;
    // Runs one query, change or call. A query given a cursor hands its rows
    // there; otherwise the result is the number of rows changed.
    virtual std::int64_t RunOne(const Translation& t, const db::ParamValues& params,
                                std::unique_ptr<db::DriverCursor>* cursor) = 0;
    // A block's steps: what the first step up to the last changed stays or
    // goes together.
    virtual void BeginUnit() = 0;
    virtual void EndUnit() = 0;
    virtual void UndoUnit() noexcept = 0;
    // Whether the password enables the module's role on this session.
    virtual bool EnableRole(const std::string& password) = 0;
};

// Runs a translated statement on target; inReadOnly: a consistent read is
// open and no statement may write. A statement without rows answers with an
// empty cursor that tells the rows it changed.
std::unique_ptr<db::DriverCursor> RunStatement(StatementTarget& target, const Translation& t,
                                               const db::ParamValues& params, bool inReadOnly);

} // namespace korva::server
