#pragma once
// A query on a named connection: SQL text as lines, named parameters parsed
// from the text, fields by name, a row cursor that fetches on demand, and
// cached edits kept in the query's own copy of the rows.
#include "platform/core/Variant.h"
#include "platform/db/Driver.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva::db {

class Database;
class Query;

class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; } // as first written in the text
    FieldType DataType() const { return type_; }
    const Variant& Value() const { return value_; }
    bool IsNull() const { return value_.IsEmptyOrNull(); }

    void SetAsFloat(double v);
    void SetAsDateTime(TDateTime v);
    void SetAsInteger(std::int32_t v);
    void SetAsString(const std::string& v);
    void SetValue(const Variant& v); // type from the variant's kind
    void Clear(); // binds NULL from now on (a param never given a value is an error)

private:
    friend class Params; // carries values over when the text is parsed again
    std::string name_;
    FieldType type_ = FieldType::Unknown;
    Variant value_;
};

class Params {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    Param& operator[](int i) { return *items_.at(static_cast<std::size_t>(i)); }
    Param* FindParam(const std::string& name);
    // Throws EDatabaseError "Parameter 'name' not found".
    Param& ParamByName(const std::string& name);
    // Rebuilt from a statement text, keeping the values of names that remain.
    void ParseFrom(const std::string& sql);
    ParamValues Values() const;

private:
    std::vector<std::unique_ptr<Param>> items_;
};

class Field {
public:
    Field(Query* owner, int index, ColumnInfo info) : owner_(owner), index_(index), info_(std::move(info)) {}
    const std::string& FieldName() const { return info_.name; }
    // Display label: the name unless someone set one.
    std::string DisplayLabel() const { return label_.empty() ? info_.name : label_; }
    void SetDisplayLabel(const std::string& label) { label_ = label; }
    // How DisplayText shows a number ("#,##0.00", FormatFloat's patterns, with
    // the regional separators); empty: its shortest text.
    const std::string& DisplayFormat() const { return format_; }
    void SetDisplayFormat(const std::string& format) { format_ = format; }
    FieldType DataType() const { return info_.type; }
    int Index() const { return index_; }

    bool IsNull() const;
    Variant AsVariant() const;
    double AsFloat() const;          // null reads as 0
    std::int32_t AsInteger() const;  // null reads as 0
    std::string AsString() const;    // null reads as empty text
    TDateTime AsDateTime() const;    // null reads as 0
    std::string DisplayText() const; // the value as the field shows it (empty for null)

    // Cached edits: change the query's copy of the current row only.
    void SetAsFloat(double v);
    void SetAsInteger(std::int32_t v);
    void SetAsString(const std::string& v);
    void SetAsDateTime(TDateTime v);
    void SetValue(const Variant& v);
    void Clear();

private:
    friend class Query; // a reopened query keeps its Field objects when the columns match
    Variant converted(const Variant& v) const;
    Query* owner_;
    int index_;
    ColumnInfo info_;
    std::string label_;
    std::string format_;
};

class Query {
public:
    explicit Query(std::string databaseName = "Data_Base");
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& name);

    // SQL text as lines. Any change closes the query and re-reads the parameters.
    const std::vector<std::string>& SQL() const { return sql_; }
    void SetSQL(const std::vector<std::string>& lines);
    void SetSQLText(const std::string& text); // split on line breaks
    void ClearSQL();
    void AddSQL(const std::string& line);
    void InsertSQL(int index, const std::string& line);
    void DeleteSQL(int index);
    std::string SQLText() const; // lines joined with "\n"

    Params& GetParams() { return params_; }
    Param& ParamByName(const std::string& name) { return params_.ParamByName(name); }

    // A forward-only query keeps no row behind the current one: a million-row
    // result read once from start to end (an export) takes the memory of one
    // row. Moving back (Prior, First after Next, an earlier RecNo) throws
    // EDatabaseError. Takes effect at the next Open.
    bool UniDirectional() const { return uniDirectional_; }
    void SetUniDirectional(bool on) { uniDirectional_ = on; }

    void Open();     // runs the statement; AfterOpen follows with the first row current
    void Close();
    void ExecSQL();  // statements without rows
    bool Active() const { return active_; }
    std::int64_t RowsAffected() const { return rowsAffected_; }
    std::function<void(Query&)> AfterOpen;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    Field& Fields(int i);
    Field* FindField(const std::string& name);   // case-insensitive
    Field& FieldByName(const std::string& name); // throws EDatabaseError "Field 'X' not found"

    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty();
    int RecNo() const { return current_ + 1; } // 1-based; 0 when empty
    int RecordCount(); // fetches the rest of the rows
    void SetRecNo(int recNo);
    int FetchedCount() const { return static_cast<int>(rowCount_); } // rows read from the cursor so far

    // Row storage, for fields.
    const Variant& CurrentValue(int column) const;
    void SetCurrentValue(int column, const Variant& v);

private:
    bool fetchOne();
    void fetchAll();
    void checkActive() const;
    std::size_t cellIndex(int column) const; // of the current row
    void dropPassedRows();
    void checkBackward(std::size_t row) const;

    std::string databaseName_;
    std::vector<std::string> sql_;
    Params params_;
    bool active_ = false;
    std::unique_ptr<DriverCursor> cursor_;
    bool cursorDone_ = true;
    // The rows read so far, one after another (row r, column c at
    // r * FieldCount() + c): one block of cells instead of one allocation per
    // row keeps a million-row result affordable.
    std::deque<Variant> cells_;
    std::size_t rowCount_ = 0;
    bool uniDirectional_ = false;
    std::size_t firstRow_ = 0; // the row cells_ starts with (0 unless forward-only)
    std::vector<std::unique_ptr<Field>> fields_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    std::int64_t rowsAffected_ = 0;
    Database* openedOn_ = nullptr;
};

} // namespace korva::db
