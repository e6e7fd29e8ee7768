#pragma once
// Reads a workbook back the way a spreadsheet user's tools do: through
// openpyxl, in Debian's own Python (/usr/bin/python3). Every cell with a value
// or a style, its type as stored, its number format, and the column widths;
// a formula's cell also with the result stored beside it (what a viewer that
// does not calculate shows).
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korva::test {

struct WorkbookCell {
    char type = 0;          // openpyxl's data type: 'n' number, 's' text, 'd' date, 'b' boolean, 'f' formula
    std::string text;       // the value as Python writes it (dates in ISO form); a formula's text
    double number = 0;      // for 'n'
    std::string format;     // the number format ("General" when none)
    bool bold = false;
    // For 'f': the stored result, typed as above ('n', 's'; 0 when empty).
    char resultType = 0;
    std::string resultText;
    double resultNumber = 0;
};

struct WorkbookSheet {
    std::string name;
    int maxRow = 0;         // openpyxl's max_row (1 for an empty sheet)
    std::map<std::pair<int, int>, WorkbookCell> cells; // (row, column) counted from 1
    std::map<int, double> widths;                      // column (from 1) -> width, where set
    const WorkbookCell* at(int row, int column) const
    {
        auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
};

struct Workbook {
    bool ok = false;
    std::string error;      // openpyxl's complaint when it could not read the file
    std::vector<WorkbookSheet> sheets;
};

Workbook ReadWorkbook(const std::string& path);

} // namespace korva::test
