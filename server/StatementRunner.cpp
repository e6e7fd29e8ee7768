#include "server/StatementRunner.h"

#include "platform/core/Exception.h"
#include "server/DialectErrors.h"

namespace korva::server {

namespace {

class ChangeCountCursor : public db::DriverCursor {
public:
    explicit ChangeCountCursor(std::int64_t rows) : rows_(rows) {}
    const std::vector<db::ColumnInfo>& Columns() const override { return none_; }
    bool Next() override { return false; }
    Variant Value(int) const override { return Variant::Null(); }
    std::int64_t RowsAffected() const override { return rows_; }

private:
    std::vector<db::ColumnInfo> none_;
    std::int64_t rows_;
};

std::int64_t Run(StatementTarget& target, const Translation& t, const db::ParamValues& params,
                 std::unique_ptr<db::DriverCursor>* cursor)
{
    switch (t.kind) {
    case Translation::Kind::Query:
    case Translation::Kind::Dml:
    case Translation::Kind::Call:
        return target.RunOne(t, params, t.kind == Translation::Kind::Query ? cursor : nullptr);
    case Translation::Kind::Block: {
        // A block is one unit: a step that fails undoes the steps before it.
        target.BeginUnit();
        std::int64_t changed = 0;
        try {
            for (const Translation& step : t.steps)
                changed = Run(target, step, params, nullptr);
        } catch (...) {
            target.UndoUnit();
            throw;
        }
        target.EndUnit();
        return changed;
    }
    case Translation::Kind::SetRole:
        if (t.role != "KORVA_USER")
            throw EDatabaseError(dialect_error::RoleMissing(t.role));
        if (!target.EnableRole(t.rolePassword))
            throw EDatabaseError(dialect_error::kRoleRefused);
        return 0;
    case Translation::Kind::Commit:
    case Translation::Kind::Rollback:
        // Every statement commits on its own (the sessions run in
        // autocommit), so there is nothing left to commit or to undo.
        return 0;
    }
    return 0;
}

} // namespace

db::FieldType FieldTypeOf(ValueType t)
{
    switch (t) {
    case ValueType::Number: return db::FieldType::Float;
    case ValueType::Date: return db::FieldType::DateTime;
    case ValueType::Text: return db::FieldType::String;
    case ValueType::Blob: return db::FieldType::Blob;
    case ValueType::Unknown: break;
    }
    return db::FieldType::String;
}

std::shared_ptr<const Translation> TranslationCache::Get(const std::string& key, const std::function<Translation()>& translate)
{
    if (auto it = entries_.find(key); it != entries_.end())
        return it->second;
    std::shared_ptr<const Translation> t;
    try {
        t = std::make_shared<const Translation>(translate());
    } catch (const AdapterError& e) {
        throw EDatabaseError(e.what());
    }
    if (entries_.size() >= kSize)
        entries_.clear();
    entries_.emplace(key, t);
    return t;
}

std::unique_ptr<db::DriverCursor> RunStatement(StatementTarget& target, const Translation& t,
                                               const db::ParamValues& params, bool inReadOnly)
{
    if (inReadOnly && (t.kind == Translation::Kind::Dml || t.kind == Translation::Kind::Block || t.kind == Translation::Kind::Call))
        throw EDatabaseError(dialect_error::kReadOnly);
    std::unique_ptr<db::DriverCursor> cursor;
    const std::int64_t changed = Run(target, t, params, &cursor);
    if (cursor)
        return cursor;
    return std::make_unique<ChangeCountCursor>(changed);
}

} // namespace korva::server
