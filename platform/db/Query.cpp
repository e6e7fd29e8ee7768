/*
 * Runs a statement on the connection it names and serves the rows from a buffer filled as calls
 * need them. A change of text closes the query and parses the parameters again; Open finds the
 * connection, executes, sets up the fields and fetches the first row. Fetched rows lie one after
 * another in cells_. rowCount_ counts the rows fetched so far, firstRow_ is the oldest row still
 * held, and current_ is the row the fields read, or -1 when there is none.
 */
#include "platform/db/Query.h"

#include "platform/core/Exception.h"
#include "platform/core/LegacyText.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"

namespace korva::db {

namespace {

// Every text a query hands up is UTF-8, whatever code page legacy rows were
// written in: each window, report and file writer above can rely on it.
Variant ReadableText(Variant v)
{
    if (!v.IsText() || IsValidUtf8(v.RawBytes()))
        return v;
    std::string text = TextAsUtf8(v.RawBytes());
    // Only the bytes change; the value keeps the kind of text it came with.
    switch (v.Kind()) {
    case VarKind::UString: return Variant::FromUString(std::move(text));
    case VarKind::OleStr: return Variant::FromOleStr(std::move(text));
    default: return Variant::FromString(std::move(text));
    }
}

// Result columns with the same name get a suffix, so every field can be
// reached by name ("VALOR", "VALOR_1").
std::vector<ColumnInfo> UniqueNames(std::vector<ColumnInfo> columns)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A suffix must not take a name a later column already has.
        auto taken = [&](const std::string& name) {
            for (std::size_t j = 0; j < columns.size(); ++j)
                if (j != i && SameText(columns[j].name, name))
                    return true;
            return false;
        };
        // Only earlier columns count here, so the first of several equal names stays as it is.
        bool repeated = false;
        for (std::size_t j = 0; j < i; ++j)
            repeated = repeated || SameText(columns[j].name, columns[i].name);
        if (!repeated)
            continue;
        // For VALOR, VALOR, VALOR_1 the second column finds VALOR_1 taken by the third and becomes
        // VALOR_2.
        int suffix = 1;
        while (taken(columns[i].name + "_" + std::to_string(suffix)))
            ++suffix;
        columns[i].name += "_" + std::to_string(suffix);
    }
    return columns;
}

} // namespace

Query::Query(std::string databaseName) : databaseName_(std::move(databaseName)) {}

Query::~Query()
{
    Close();
}

void Query::SetDatabaseName(const std::string& name)
{
    Close();
    databaseName_ = name;
}

void Query::SetSQL(const std::vector<std::string>& lines)
{
    Close();
    sql_ = lines;
    params_.ParseFrom(SQLText());
}

void Query::SetSQLText(const std::string& text)
{
    SetSQL(SplitLines(text));
}

void Query::ClearSQL()
{
    SetSQL({});
}

// Goes through SetSQL, so each added line closes the query and parses the whole text again;
// parameters still named in it keep their values.
void Query::AddSQL(const std::string& line)
{
    auto lines = sql_;
    lines.push_back(line);
    SetSQL(lines);
}

void Query::InsertSQL(int index, const std::string& line)
{
    // An index equal to the line count is allowed and appends; DeleteSQL refuses it.
    if (index < 0 || index > static_cast<int>(sql_.size()))
        throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    auto lines = sql_;
    lines.insert(lines.begin() + index, line);
    SetSQL(lines);
}

void Query::DeleteSQL(int index)
{
    if (index < 0 || index >= static_cast<int>(sql_.size()))
        throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    auto lines = sql_;
    lines.erase(lines.begin() + index);
    SetSQL(lines);
}

std::string Query::SQLText() const
{
    std::string text;
    // The line breaks matter: without them a "--" comment would run on into the next line, and
    // words at line ends would join.
    for (std::size_t i = 0; i < sql_.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += sql_[i];
    }
    return text;
}

namespace {

Database& DatabaseNamed(const std::string& name)
{
    Database* db = Database::Find(name);
    if (db == nullptr)
        throw EDatabaseError("Database '" + name + "' not found: no connection of that name exists");
    return *db;
}

void CheckStatement(const std::string& sql)
{
    if (Trim(sql).empty())
        throw EDatabaseError("No SQL statement available");
}

void CheckBound(Params& params)
{
    // Empty means never assigned. Null passes, since clearing a parameter is a deliberate choice
    // of NULL.
    for (int i = 0; i < params.Count(); ++i)
        if (params[i].Value().IsEmpty())
            throw EDatabaseError("No value for parameter '" + params[i].Name() + "'");
}

} // namespace

void Query::Open()
{
    if (active_)
        return;
    CheckStatement(SQLText());
    CheckBound(params_);
    Database& db = DatabaseNamed(databaseName_);
    db.CheckCancel();
    std::unique_ptr<DriverCursor> cursor = db.Session().Execute(SQLText(), params_.Values());
    // Checked before any member changes, so the query stays closed and keeps its previous fields.
    if (cursor->Columns().empty())
        throw EDatabaseError("Error creating cursor handle: the statement returns no rows");

    auto columns = UniqueNames(cursor->Columns());
    // Only the number of columns and their names in order decide; types may differ and are
    // refreshed. If the test fails, the old Field objects are destroyed and pointers to them
    // become invalid.
    bool sameColumns = columns.size() == fields_.size();
    for (std::size_t i = 0; sameColumns && i < columns.size(); ++i)
        sameColumns = SameText(columns[i].name, fields_[i]->info_.name);
    if (sameColumns) {
        // Keep the Field objects callers may hold from the previous opening.
        for (std::size_t i = 0; i < columns.size(); ++i)
            fields_[i]->info_ = columns[i];
    } else {
        fields_.clear();
        for (std::size_t i = 0; i < columns.size(); ++i)
            fields_.push_back(std::make_unique<Field>(this, static_cast<int>(i), columns[i]));
    }

    cursor_ = std::move(cursor);
    cursorDone_ = false;
    cells_.clear();
    rowCount_ = 0;
    firstRow_ = 0;
    rowsAffected_ = 0;
    // Set before the first fetch, because Close returns at once while active_ is false and could
    // not undo a failed opening.
    active_ = true;
    openedOn_ = &db;
    db.RegisterOpen(this);
    try {
        fetchOne();
    } catch (...) {
        Close();
        throw;
    }
    current_ = rowCount_ == 0 ? -1 : 0;
    bof_ = true;
    eof_ = rowCount_ == 0;
    // An error here leaves the query open: the rows are there, only the
    // caller's follow-up failed.
    if (AfterOpen)
        AfterOpen(*this);
}

void Query::ExecSQL()
{
    // A query that was open loses its rows here, even if the checks below then fail.
    Close();
    CheckStatement(SQLText());
    CheckBound(params_);
    Database& db = DatabaseNamed(databaseName_);
    db.CheckCancel();
    std::unique_ptr<DriverCursor> cursor = db.Session().Execute(SQLText(), params_.Values());
    rowsAffected_ = cursor->RowsAffected();
}

// Drops the rows, including values set on them, but keeps the text, parameters and fields, so a
// later Open can reuse the Field objects.
void Query::Close()
{
    if (!active_)
        return;
    cursor_.reset();
    cursorDone_ = true;
    cells_.clear();
    cells_.shrink_to_fit();
    rowCount_ = 0;
    firstRow_ = 0;
    current_ = -1;
    eof_ = true;
    bof_ = true;
    active_ = false;
    if (openedOn_ != nullptr)
        openedOn_->UnregisterOpen(this);
    openedOn_ = nullptr;
}

Field& Query::Fields(int i)
{
    if (i < 0 || i >= FieldCount())
        throw EDatabaseError("List index out of bounds (" + std::to_string(i) + ")");
    return *fields_[static_cast<std::size_t>(i)];
}

Field* Query::FindField(const std::string& name)
{
    for (auto& f : fields_)
        if (SameText(f->FieldName(), name))
            return f.get();
    return nullptr;
}

Field& Query::FieldByName(const std::string& name)
{
    if (Field* f = FindField(name))
        return *f;
    throw EDatabaseError("Field '" + name + "' not found");
}

bool Query::fetchOne()
{
    if (cursorDone_ || !cursor_)
        return false;
    // Asked before each row, so a cancel also stops a long read between fetches.
    if (openedOn_ != nullptr)
        openedOn_->CheckCancel();
    if (!cursor_->Next()) {
        // Nothing more will come: let the server release the statement now.
        cursorDone_ = true;
        cursor_.reset();
        return false;
    }
    const std::size_t width = fields_.size();
    try {
        for (std::size_t c = 0; c < width; ++c)
            cells_.push_back(ReadableText(cursor_->Value(static_cast<int>(c))));
    } catch (...) {
        // rowCount_ does not yet include this row, so the size covers whole rows only: with
        // rowCount_ 5, firstRow_ 3 and 4 columns, 8 cells stay.
        cells_.resize((rowCount_ - firstRow_) * width); // no half rows
        throw;
    }
    ++rowCount_;
    return true;
}

void Query::fetchAll()
{
    while (fetchOne()) {
    }
}

std::size_t Query::cellIndex(int column) const
{
    if (column < 0 || column >= FieldCount())
        throw EDatabaseError("List index out of bounds (" + std::to_string(column) + ")");
    // Row numbers count from the start of the result, cells_ from firstRow_: with current_ 7,
    // firstRow_ 5 and 4 columns, column 2 is cell 10.
    return (static_cast<std::size_t>(current_) - firstRow_) * fields_.size() + static_cast<std::size_t>(column);
}

// On a forward-only query, frees the rows before the current one; rows fetched ahead of it stay.
void Query::dropPassedRows()
{
    if (!uniDirectional_ || current_ < 0)
        return;
    const std::size_t width = fields_.size();
    while (firstRow_ < static_cast<std::size_t>(current_)) {
        cells_.erase(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(width));
        ++firstRow_;
    }
}

void Query::checkBackward(std::size_t row) const
{
    if (uniDirectional_ && row < firstRow_)
        throw EDatabaseError("Operation not applicable: the query reads forward only");
}

void Query::checkActive() const
{
    if (!active_)
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void Query::First()
{
    checkActive();
    checkBackward(0);
    current_ = rowCount_ == 0 ? -1 : 0;
    bof_ = true;
    eof_ = rowCount_ == 0;
}

void Query::Next()
{
    MoveBy(1);
}

void Query::Prior()
{
    MoveBy(-1);
}

void Query::Last()
{
    checkActive();
    if (uniDirectional_) {
        // Only the last row stays.
        while (fetchOne()) {
            // The position has to move first, since dropPassedRows frees only what lies before
            // current_.
            current_ = static_cast<int>(rowCount_) - 1;
            dropPassedRows();
        }
    } else {
        fetchAll();
    }
    current_ = static_cast<int>(rowCount_) - 1;
    eof_ = true;
    bof_ = rowCount_ == 0;
}

// Returns the signed number of rows moved, which falls short at either end. With 5 rows and
// current_ 3, MoveBy(3) returns 1, stays on row 4 and sets eof_.
int Query::MoveBy(int distance)
{
    checkActive();
    int moved = 0;
    if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0)
        return 0;
    // Tested before the flags change, so a refused step leaves the position untouched.
    if (distance < 0 && current_ > 0)
        checkBackward(static_cast<std::size_t>(current_) - 1);
    bof_ = false;
    eof_ = false;
    while (distance > 0) {
        const bool have = current_ + 1 < static_cast<int>(rowCount_) || fetchOne();
        if (!have) {
            eof_ = true;
            break;
        }
        ++current_;
        ++moved;
        --distance;
    }
    dropPassedRows();
    while (distance < 0) {
        if (current_ <= 0) {
            bof_ = true;
            break;
        }
        --current_;
        --moved;
        ++distance;
    }
    return moved;
}

bool Query::IsEmpty()
{
    // Open has already tried to fetch one row, so a zero count means there are none.
    return !active_ || rowCount_ == 0;
}

// Reads the result to its end. The position stays, and rows a forward-only query has dropped still
// count.
int Query::RecordCount()
{
    checkActive();
    fetchAll();
    return static_cast<int>(rowCount_);
}

void Query::SetRecNo(int recNo)
{
    checkActive();
    // Record numbers start at 1, rows at 0. A number past the end makes the query fetch everything
    // before it gives up.
    while (static_cast<int>(rowCount_) < recNo && fetchOne()) {
    }
    if (recNo < 1 || recNo > static_cast<int>(rowCount_))
        return; // no such row: stay where we are
    checkBackward(static_cast<std::size_t>(recNo - 1));
    current_ = recNo - 1;
    bof_ = false;
    eof_ = false;
    dropPassedRows();
}

// The reference points into cells_, so use it before anything fetches, moves or closes the query.
const Variant& Query::CurrentValue(int column) const
{
    static const Variant null = Variant::Null();
    checkActive();
    if (current_ < 0)
        return null; // an empty result reads as null
    return cells_[cellIndex(column)];
}

// Changes the buffered row only; nothing is sent to the server.
void Query::SetCurrentValue(int column, const Variant& v)
{
    checkActive();
    if (current_ < 0)
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    cells_[cellIndex(column)] = v;
}

} // namespace korva::db
