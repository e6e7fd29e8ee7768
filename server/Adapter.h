#pragma once
// The statement adapter: turns a statement of the suite's dialect into SQLite
// text with the dialect's meaning, plus what the session needs to run it and to
// report its result (column names and types as the real server gives them).
// It never guesses: what it cannot translate faithfully it rejects with an
// AdapterError whose text says what and where.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korva::server {

enum class ValueType { Unknown, Number, Date, Text, Blob };

struct ColumnDef {
    std::string name; // upper case for unquoted names, as stored for quoted ones
    ValueType type = ValueType::Unknown;
};

struct TableDef {
    std::string schema; // lower case: korva, korva_fin, ... or "temp"
    std::string name;   // lower case
    std::vector<ColumnDef> columns; // in table order
    bool readOnly = false;          // sessions may read it but never change it (korva.dual)
};

struct RoutineDef {
    std::vector<std::string> path; // lower case parts: {"korva_fin","pkg_titulo_pagar","valor_aberto"}
    std::string functionName;      // the function that implements it on every target (SQLite's, korva_rt's on PostgreSQL)
    int minArgs = 0;
    int maxArgs = 0;
    bool procedure = false;        // true: may only be called as a statement inside BEGIN ... END;
    ValueType result = ValueType::Unknown;
    // What the target's function takes after the call's own arguments,
    // written as is (empty: nothing): a value the target reads once per
    // statement instead of once per call.
    std::string addedArgument;
    // The target's function returns the routine's value as a one-row set,
    // which the target reads in place of a call: (SELECT f FROM fn(...) f).
    bool readInPlace = false;
};

// What the adapter may look up. Names are compared without regard to case.
class Catalog {
public:
    virtual ~Catalog() = default;
    // schema may be empty for an unqualified name; the catalog then resolves
    // it as the server does (temp, then the schemas in attach order).
    virtual const TableDef* FindTable(const std::string& schema, const std::string& name) const = 0;
    virtual const RoutineDef* FindRoutine(const std::vector<std::string>& path) const = 0;
};

class AdapterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Translation {
    enum class Kind {
        Query,     // SELECT ...: sql returns rows described by columns
        Dml,       // INSERT / UPDATE / DELETE: sql runs once
        Block,     // BEGIN ... END;: run each of steps in order
        Call,      // a procedure call inside a block: sql is "SELECT fn(args)"
        SetRole,   // SET ROLE name IDENTIFIED BY password
        Commit,
        Rollback
    };
    Kind kind = Kind::Query;
    std::string sql;                  // the target's text; bind parameters keep their names (:name, :1)
    std::vector<ColumnDef> columns;   // Query: result columns in order, names as the server reports them
    std::vector<std::string> params;  // distinct parameter names as written (without the colon), first use order
    std::vector<Translation> steps;   // Block
    std::string role;                 // SetRole: upper case
    std::string rolePassword;         // SetRole: as written (never logged)
};

// The SQL the translation is written in: the embedded server's SQLite, or
// PostgreSQL (bind parameters then become $1, $2 ... in the order of params).
enum class Target { Sqlite, Postgres };

// The types of the values bound to a statement's parameters, by upper-cased
// name, when the target wants them known before it runs (PostgreSQL types
// every parameter when it prepares a statement; the embedded server reads
// each value as it comes). A parameter not named is of unknown type; one
// named with Unknown is bound to NULL.
using BindTypes = std::map<std::string, ValueType>;

// Throws AdapterError. Thread-compatible: no shared mutable state.
Translation Translate(const std::string& statement, const Catalog& catalog, Target target = Target::Sqlite,
                      const BindTypes* bindTypes = nullptr);

} // namespace korva::server
