#include "server/routines/RoutineCache.h"

#include "server/SessionCore.h"
#include "server/SqlStatement.h"

#include <sqlite3.h>

#include <string>

namespace korva::server::routines {

RoutineCache::RoutineCache(SessionCore& session) : session_(session) {}

RoutineCache::~RoutineCache() = default;

void RoutineCache::StatementStarts()
{
    rights_.clear();
    ++statement_;
}

std::optional<bool> RoutineCache::KnownRight(double empresa) const
{
    for (const auto& [codigo, right] : rights_)
        if (codigo == empresa)
            return right;
    return std::nullopt;
}

void RoutineCache::KeepRight(double empresa, bool right)
{
    if (rights_.size() < 64) // a few companies; a statement over thousands asks again
        rights_.emplace_back(empresa, right);
}

const std::optional<double>* RoutineCache::remembered(const AnswerSlot& a, const RoutineArgs& args) const
{
    return a.statement == statement_ && a.args == args && !session_.Writing() &&
                   a.changes == sqlite3_total_changes64(session_.Db())
               ? &a.value
               : nullptr;
}

void RoutineCache::keep(AnswerSlot& a, const RoutineArgs& args, std::optional<double> value)
{
    if (!session_.Writing())
        a = AnswerSlot{statement_, sqlite3_total_changes64(session_.Db()), args, value};
}

RoutineCache::DataStamp RoutineCache::dataStamp()
{
    DataStamp stamp{sqlite3_total_changes64(session_.Db()), 0, 0};
    SqlStatement fin = session_.Cached("PRAGMA korva_fin.data_version");
    stamp[1] = fin.Step() ? static_cast<std::int64_t>(fin.Number(0).value_or(0)) : -1;
    SqlStatement mat = session_.Cached("PRAGMA korva_mat.data_version");
    stamp[2] = mat.Step() ? static_cast<std::int64_t>(mat.Number(0).value_or(0)) : -1;
    return stamp;
}

void RoutineCache::checkRows()
{
    // The change count is a field read: asked at every call, since a read
    // statement may still record an inconsistency; the data versions cost
    // two statements: asked once per statement.
    if (passChecked_ != statement_ || passStamp_[0] != sqlite3_total_changes64(session_.Db())) {
        const DataStamp now = dataStamp();
        if (now != passStamp_)
            ForgetPasses();
        passStamp_ = now;
        passChecked_ = statement_;
    }
}

void RoutineCache::ForgetPasses()
{
    std::apply([](auto&... slot) { ((slot = std::decay_t<decltype(slot)>{}), ...); }, passes_);
}

bool RoutineCache::HasIndex(const char* schema, const char* index)
{
    if (auto it = indexes_.find(index); it != indexes_.end())
        return it->second;
    // The schema name is ours; the index name goes as a bound value.
    SqlStatement st(session_.Db(), std::string("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'index' AND name = ?1");
    st.Bind(1, std::string(index));
    return indexes_[index] = st.Step();
}

} // namespace korva::server::routines
