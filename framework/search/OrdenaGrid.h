#pragma once
// Sorts a grid's query by a clicked column by rewriting the statement's own
// text: whatever follows its "where" is kept, whatever follows its "order by"
// is replaced. Clicking the same title again reverses the order; a third
// click restores it. A sort the database refuses shows "Erro no filtro!" and
// puts the statement that ran before back.
//
// The split relies on the statement having at most one "where" and one
// "order by", both at the top level and in that order: the words are found
// anywhere in the text, also inside names or texts.
#include <string>

namespace korva::search {

class DBGrid;

// The text after the rewrite for a click on the column, from the statement's
// text as its lines joined, each followed by a line break.
std::string OrdenaTexto(const std::string& texto, const std::string& fieldName);

// The click: the grid's query gets the new text (parameter values kept) and
// opens again. Does nothing for a grid without a query.
void OrdenaGrid(DBGrid& grid, int column);

} // namespace korva::search
