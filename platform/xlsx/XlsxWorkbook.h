#pragma once
// An Office Open XML workbook (.xlsx) written as it is filled: each sheet's
// rows go to disk as they are written (rows of a sheet in ascending order, a
// row's cells in any order), so a million rows take no more memory than ten.
// The file appears at its path only when Save succeeds, whole (AtomicFile);
// a workbook destroyed unsaved, or a failed Save, leaves whatever was there.
//
//   XlsxWorkbook wb(path);
//   const int s = wb.AddSheet("Relatório");
//   const auto money = wb.AddNumberFormat("#,##0.00");
//   wb.WriteText(s, 0, 0, "VALOR");
//   wb.WriteNumber(s, 1, 0, 1234.5, money);
//   wb.Save();
#include "platform/core/DateTime.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korva {
class AtomicFile;
}

namespace korva::xlsx {

struct CellStyle {
    std::string numberFormat; // a spreadsheet format code: "#,##0.00", "dd/mm/yyyy"
    bool bold = false;
    double fontSize = 0;      // 0: the workbook's default
    bool alignRight = false;
};

class XlsxWorkbook {
public:
    using Style = int;
    static constexpr Style kDefault = -1;

    // Throws EFileError when the file cannot be created there.
    explicit XlsxWorkbook(const std::string& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Sheets stand in the order they are added; returns the new sheet's index.
    int AddSheet(const std::string& name);
    Style AddStyle(const CellStyle& style);
    // A style with a number format only.
    Style AddNumberFormat(const std::string& format);

    // Rows and columns counted from 0. Empty text leaves the cell empty.
    void WriteText(int sheet, int row, int column, std::string_view text, Style style = kDefault);
    void WriteNumber(int sheet, int row, int column, double value, Style style = kDefault);
    // A date-and-time as the spreadsheet counts days (the same count as TDateTime).
    void WriteDateTime(int sheet, int row, int column, TDateTime value, Style style);
    // A formula ("=D7-E7") with the result it gives, stored beside it for the
    // viewers that show a workbook without calculating it.
    void WriteFormula(int sheet, int row, int column, const std::string& formula, double result, Style style = kDefault);
    void WriteFormula(int sheet, int row, int column, const std::string& formula, const std::string& result,
                      Style style = kDefault);

    // Width in the spreadsheet's character units; may be set at any time.
    void SetColumnWidth(int sheet, int column, double width, Style style = kDefault);
    // Printing: landscape or portrait, all columns on one page's width.
    void SetPrintFitToWidth(int sheet, bool landscape);

    // Writes the file and puts it in place. Throws EFileError (or Exception
    // for a workbook the writer refused); the old file then stays.
    void Save();

    // Longest text a cell holds; longer texts are cut at a character boundary.
    static constexpr std::size_t kMaxTextChars = 32767;

private:
    lxw_worksheet* sheet(int index) const;
    lxw_format* format(Style style) const;

    std::unique_ptr<AtomicFile> file_;
    lxw_workbook* workbook_ = nullptr;
    std::vector<lxw_worksheet*> sheets_;
    std::vector<lxw_format*> formats_;
};

} // namespace korva::xlsx
