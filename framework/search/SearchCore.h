#pragma once
// What the search dialogs share about their statement: the layout of its lines
// around two marker comments, the condition a typed value becomes, the case
// modes, the single-row rule and the sort by a column title. A dialog states
// only where it differs; the consultation windows sort with the same routine.
//
// A value the user types reaches the statement only as a text literal written
// by Predicado (single quotes doubled); a column name only in double quotes
// (double quotes doubled), and only names the database itself reported.
#include "platform/ui/WaitCursor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace korva::db {
class Query;
}

namespace korva::search {

class DataSource;

// The comment lines after which the condition line and the sort line live.
inline constexpr const char* kWhereMarker = "/* Clausula WHERE */";
inline constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";

// The caller's statement as an inline view between the wrapper lines, then the
// two markers with no condition and no sort.
std::vector<std::string> WrappedStatement(const std::string& head, const std::string& sql, const std::string& tail);

// The index of the last line that contains the marker; 0 when none does.
int LastLineWith(const std::vector<std::string>& lines, const char* marker);

// Puts the condition line right after the WHERE marker, dropping the old one
// and keeping everything from the ORDER BY marker on.
void ReplaceCondition(std::vector<std::string>& lines, const std::string& condition);

// Replaces everything from the ORDER BY marker on by the marker and an
// ascending sort on the column. Text without the marker gains both markers
// at its end first, so that later calls only replace the sort.
void ReplaceSort(std::vector<std::string>& lines, const std::string& fieldName);

// A column name as the statement must write it: in double quotes, so the name
// is taken exactly as the database reported it, a double quote inside doubled.
std::string QuotedName(const std::string& name);

// The condition for one operator text and one typed value (the value trimmed
// and written as a text literal), ending in one blank.
std::string Predicado(const std::string& operador, const std::string& valor);

// The operator list of the current generation of dialogs, in its order.
const QStringList& SearchOperators();

// How the typed text and the column are compared.
enum class CaseMode { Maiusculas, Minusculas, Identico };

// The condition line of a search: "WHERE ", the column (turned to upper or
// lower case by the database when the mode says so), and the predicate of the
// typed text turned to the same case.
std::string SearchCondition(const std::string& fieldName, const std::string& operador, const QString& typed,
                            CaseMode mode);

// The hourglass for the length of a search or sort.
using HourGlass = ui::WaitCursor;

// Gives the query the new lines and opens it. The bound controls empty first,
// so a statement that fails leaves them empty rather than showing stale rows.
void ReopenWith(db::Query& query, DataSource& source, const std::vector<std::string>& lines);

// Sorts the query by the column (ReplaceSort), under the hourglass; the first
// row becomes the current one.
void SortByTitle(db::Query& query, DataSource& source, const std::string& fieldName);

// After a search: with exactly one row, `accept` runs; with two or more the
// first row becomes current and the command stops silently (EAbort), reading
// no further than the second row; with none nothing happens.
void ApplySingleRowRule(db::Query& query, DataSource& source, const std::function<void()>& accept);

} // namespace korva::search
