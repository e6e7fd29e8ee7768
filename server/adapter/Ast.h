#pragma once
// Syntax tree of one statement. Nodes live in the Ast arena of their statement.
// The parser builds it; the resolver writes what it learns (types, resolved
// columns and routines, result columns) into it; an emitter only reads it.
#include "server/Adapter.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace korva::server::adapter {

struct Name {
    std::string value; // upper case when unquoted, as written when quoted
    bool quoted = false;
    uint32_t pos = 0;
};

struct Query;
struct Select;
struct FromItem;
struct Builtin;

enum class ExprKind {
    Number, String, Null, Bind, Column, Star, Sysdate, User,
    Negate, Binary, Not, Function, Case, Between, InList, InQuery, Exists, IsNull, Like, Subquery
};

enum class BinOp { Add, Sub, Mul, Div, Concat, Eq, Ne, Lt, Le, Gt, Ge, And, Or };

struct OrderItem;

struct Window {
    std::vector<struct Expr*> partition;
    std::vector<OrderItem> order;
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    BinOp op = BinOp::Add;
    uint32_t begin = 0, end = 0;   // source span, for unaliased column names
    std::string_view text;          // Number, String: as written
    std::string bind;               // Bind: upper-cased name
    std::vector<Name> names;        // Column, Star qualifier, Function name
    std::vector<Expr*> args;        // operands; Case: [operand] when/then pairs [else]
    bool negated = false;           // NOT IN / NOT LIKE / NOT BETWEEN / IS NOT NULL
    bool distinct = false;          // Function: aggregate over distinct values
    bool countStar = false;         // Function: count(*)
    bool hasParens = false;         // Function: written with an argument list
    bool simpleCase = false;        // Case: CASE operand WHEN ...
    bool hasElse = false;           // Case
    Window* over = nullptr;         // Function: analytic
    Query* query = nullptr;         // InQuery, Exists, Subquery

    // Filled by the resolver.
    bool analyzed = false;
    ValueType type = ValueType::Unknown;
    const FromItem* item = nullptr; // Column: the FROM item that supplies it
    int column = -1;                // Column: index in item->columns
    const RoutineDef* routine = nullptr; // Column or Function naming a stored routine
    const Builtin* builtin = nullptr;    // Function: the built-in function
};

struct OrderItem {
    Expr* expr = nullptr;
    bool desc = false;
    int nulls = 0;          // 0: as the dialect defaults, 1: NULLS FIRST, 2: NULLS LAST
    int outputIndex = -1;   // filled by the resolver: refers to a result column by alias or position
};

enum class JoinKind { Comma, Inner, Left, Right, Full, Cross };

struct FromItem {
    std::vector<Name> table;   // schema and name as written (1 or 2 parts)
    Query* query = nullptr;    // inline view
    bool hasAlias = false;
    Name alias;
    JoinKind join = JoinKind::Comma; // how it joins the items before it
    Expr* on = nullptr;
    uint32_t pos = 0;

    // Filled by the resolver.
    const TableDef* def = nullptr;
    std::string exposed;              // the name its columns are qualified with in the emitted text
    std::vector<ColumnDef> columns;
};

struct SelectItem {
    Expr* expr = nullptr;   // Star for * and t.*
    bool hasAlias = false;
    Name alias;
};

struct OutputColumn {
    Expr* expr = nullptr;             // null for a column expanded from a star
    const FromItem* item = nullptr;   // star expansion
    int column = -1;
    ColumnDef def;                    // reported name and type
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem*> from;
    Expr* where = nullptr;
    std::vector<Expr*> groupBy;
    Expr* having = nullptr;
    uint32_t pos = 0;

    // Filled by the resolver.
    Select* outer = nullptr;
    std::vector<OutputColumn> output;
    bool analyzed = false;
};

enum class SetOp { UnionAll, Union, Intersect, Minus };

struct Query {
    std::vector<Select*> branches;
    std::vector<SetOp> ops;          // ops[i] joins branches[i] and branches[i+1]
    std::vector<OrderItem> orderBy;
    std::vector<ColumnDef> columns;  // filled: result columns
    bool analyzed = false;
};

enum class StmtKind { Query, Insert, Update, Delete, Block, Call, Null, SetRole, Commit, Rollback };

struct Assignment {
    Name column;
    Expr* value = nullptr;
};

struct Statement {
    StmtKind kind = StmtKind::Null;
    uint32_t pos = 0;
    Query* query = nullptr;             // Query; Insert ... SELECT
    FromItem* target = nullptr;         // Insert, Update, Delete
    std::vector<Name> columns;          // Insert column list
    bool hasColumns = false;
    std::vector<Expr*> values;          // Insert VALUES
    std::vector<Assignment> assignments;// Update
    Expr* where = nullptr;              // Update, Delete
    std::vector<Statement*> steps;      // Block
    std::vector<Name> callName;         // Call
    std::vector<Expr*> callArgs;
    bool callHasParens = false;
    std::string role, password;         // SetRole

    // Filled by the resolver.
    std::vector<int> targetColumns;     // Insert, Update: the target's columns written, in order
    const RoutineDef* routine = nullptr;// Call
};

// Owns every node of one statement. Nodes are carved from chunks so that a
// statement of a few hundred nodes costs a handful of allocations.
template <class T> class Pool {
public:
    T* Make()
    {
        if (used_ == kChunk || chunks_.empty()) {
            chunks_.push_back(std::make_unique<T[]>(kChunk));
            used_ = 0;
        }
        return &chunks_.back()[used_++];
    }

private:
    static constexpr size_t kChunk = 32;
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t used_ = 0;
};

class Ast {
public:
    template <class T> T* Make()
    {
        if constexpr (std::is_same_v<T, Expr>) return exprs_.Make();
        else if constexpr (std::is_same_v<T, Select>) return selects_.Make();
        else if constexpr (std::is_same_v<T, Query>) return queries_.Make();
        else if constexpr (std::is_same_v<T, FromItem>) return fromItems_.Make();
        else if constexpr (std::is_same_v<T, Window>) return windows_.Make();
        else return statements_.Make();
    }

private:
    Pool<Expr> exprs_;
    Pool<Select> selects_;
    Pool<Query> queries_;
    Pool<FromItem> fromItems_;
    Pool<Window> windows_;
    Pool<Statement> statements_;
};

} // namespace korva::server::adapter
