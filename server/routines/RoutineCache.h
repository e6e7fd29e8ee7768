#pragma once
// Everything a session keeps for its stored routines, in one place: the
// user's company rights as the current statement found them, each routine's
// last answer, what each routine read at one date (its passes and group
// reads), which optional indexes the database has, and the policy that
// decides when a routine reads its tables in one go. The session
// (SessionCore) owns one, tells it when a statement starts and knows
// nothing else of it; every slot is typed by what it holds.
#include "server/routines/RoutinePolicy.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korva::server {
class SessionCore;
}

namespace korva::server::routines {

// The routines that keep something per session, and what they read.
class ValorAtualizado;
class ValorAberto;
class CustoMedio;
class EstoqueAtual;
struct ValorAtualizadoPass;
struct ValorAbertoPass;
struct CustoMedioPass;
struct EstoqueAtualPass;
class CustoMedioByCompany;
class EstoqueAtualByWarehouse;

// A routine's arguments as its last answer keeps them (unused ones 0).
using RoutineArgs = std::array<double, 3>;

// What a routine read at one date: a pass over every key (shared with the
// call sites that answer from it, as SQLite's auxiliary data) or the groups
// read so far. Shared by the statements of the session: the balance sheet
// values the titles at one date in two statements of its chain, and a
// second look at the same date needs no new read. Each statement counts its
// own calls towards the threshold, so whether a statement pays for a read
// depends on that statement alone. A slot holds one date; it starts afresh
// for another date and whenever rows may have changed since it was filled:
// a change on this connection (its change count) or a commit by another one
// (the data version of the schema files the routines read), checked once
// per statement.
template <class Table>
struct PassSlot {
    double date = 0;
    std::uint64_t statement = 0; // the statement whose calls are counted
    std::int64_t calls = 0;
    std::int64_t threshold = -1; // not yet chosen
    std::shared_ptr<Table> table;
};

class RoutineCache {
public:
    explicit RoutineCache(SessionCore& session);
    ~RoutineCache();
    RoutineCache(const RoutineCache&) = delete;
    RoutineCache& operator=(const RoutineCache&) = delete;

    // A statement of the session starts: what was kept for the one before
    // it alone is forgotten.
    void StatementStarts();

    RoutinePolicy& Policy() { return policy_; }
    const RoutinePolicy& Policy() const { return policy_; }

    // The user's right to a company as the current statement found it: the
    // statements of the report ask for it on every row, and only the
    // administration changes rights, never a statement of a session.
    std::optional<bool> KnownRight(double empresa) const;
    void KeepRight(double empresa, bool right);

    // The last answer of a routine within the current statement. SQLite
    // evaluates a routine's column again wherever an outer filter names it
    // (the report filters its values with "valor <> 0" around the call), each
    // time right after the first call for the same row: the second asks
    // this instead of its tables. Nothing is kept while a statement may
    // change rows, a new statement starts with nothing, and a change made
    // on the connection in between forgets it.
    template <class Routine>
    const std::optional<double>* LastAnswer(const RoutineArgs& args) const
    {
        return remembered(std::get<Answer<Routine>>(answers_), args);
    }
    template <class Routine>
    void KeepAnswer(const RoutineArgs& args, std::optional<double> value)
    {
        keep(std::get<Answer<Routine>>(answers_), args, value);
    }

    // The slot of what a routine reads (Table: a pass over every key, const,
    // or a group reader) at this date.
    template <class Table>
    PassSlot<Table>& Pass(double date)
    {
        checkRows();
        PassSlot<Table>& slot = std::get<PassSlot<Table>>(passes_);
        if (slot.date != date)
            slot = PassSlot<Table>{date, statement_, 0, -1, nullptr};
        if (slot.statement != statement_) {
            slot.statement = statement_;
            slot.calls = 0;
        }
        return slot;
    }
    // Drops every pass and group read kept (a benchmark times a first look
    // this way).
    void ForgetPasses();
    // Passes and group reads made so far: tests see which path answered.
    void PassMade() { ++passesMade_; }
    std::int64_t PassesMade() const { return passesMade_; }

    // Whether an index of the schema files exists: a database made before
    // an index was added keeps working without it. Asked once per session
    // and name (the routines ask at every call: found by the name's address).
    bool HasIndex(const char* schema, const char* index);

private:
    struct AnswerSlot {
        std::uint64_t statement = 0; // 0: none
        std::int64_t changes = 0;    // the connection's changes when kept
        RoutineArgs args{};
        std::optional<double> value;
    };
    template <class Routine>
    struct Answer : AnswerSlot {};
    const std::optional<double>* remembered(const AnswerSlot& a, const RoutineArgs& args) const;
    void keep(AnswerSlot& a, const RoutineArgs& args, std::optional<double> value);

    // What the rows were when the passes were filled: the connection's
    // change count and the data versions of korva_fin and korva_mat.
    using DataStamp = std::array<std::int64_t, 3>;
    DataStamp dataStamp();
    // Forgets the passes when a row may have changed since they were made.
    void checkRows();

    SessionCore& session_;
    RoutinePolicy policy_;
    std::uint64_t statement_ = 1; // counts the statements started
    std::vector<std::pair<double, bool>> rights_;
    std::tuple<Answer<ValorAtualizado>, Answer<ValorAberto>, Answer<CustoMedio>, Answer<EstoqueAtual>> answers_{};
    // A routine that reads group by group where the database has the index
    // for it keeps a pass over every key for the databases without it: a
    // session only ever fills one of its two slots.
    std::tuple<PassSlot<const ValorAtualizadoPass>, PassSlot<const ValorAbertoPass>, PassSlot<const CustoMedioPass>,
               PassSlot<CustoMedioByCompany>, PassSlot<const EstoqueAtualPass>, PassSlot<EstoqueAtualByWarehouse>>
        passes_{};
    DataStamp passStamp_{};
    std::uint64_t passChecked_ = 0; // the statement the stamp was last checked in
    std::int64_t passesMade_ = 0;
    std::unordered_map<const char*, bool> indexes_;
};

} // namespace korva::server::routines
