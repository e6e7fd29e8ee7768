#include "platform/xlsx/XlsxWorkbook.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <locale.h>

namespace korva::xlsx {

namespace {

// The writer prints numbers (cells, widths, font sizes) with the C library,
// whose decimal point follows the user's locale once Qt has set it: "1234,56"
// in a cell makes the file unreadable. Every call that may print a number
// runs under the C locale on this thread.
class CNumbers {
public:
    CNumbers() : previous_(::uselocale(cLocale())) {}
    ~CNumbers() { ::uselocale(previous_); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return c;
    }
    locale_t previous_;
};

void check(lxw_error e, const char* what)
{
    if (e != LXW_NO_ERROR)
        throw Exception(std::string("Planilha: ") + what + ": " + lxw_strerror(e));
}

// Cuts after kMaxTextChars characters of UTF-8, never inside one.
std::string_view clip(std::string_view text)
{
    if (text.size() <= XlsxWorkbook::kMaxTextChars)
        return text;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == XlsxWorkbook::kMaxTextChars)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// The writer's zip layer does not see every failed write of its buffered
// stream: a complete file ends with the zip's end-of-directory record.
bool endsLikeAZip(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 22)
        return false;
    // The record is 22 bytes plus a comment the writer leaves empty.
    in.seekg(size - 22);
    char sig[4] = {};
    in.read(sig, 4);
    return in && sig[0] == 'P' && sig[1] == 'K' && sig[2] == 5 && sig[3] == 6;
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const std::string& path) : file_(std::make_unique<AtomicFile>(path))
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(file_->WorkPath().c_str(), &options);
    if (!workbook_)
        throw EFileError("Não foi possível criar a planilha \"" + path + "\"");
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (workbook_)
        lxw_workbook_free(workbook_);
}

int XlsxWorkbook::AddSheet(const std::string& name)
{
    lxw_worksheet* ws = workbook_add_worksheet(workbook_, name.c_str());
    if (!ws)
        throw Exception("Planilha: nome de aba inválido: \"" + name + "\"");
    sheets_.push_back(ws);
    return static_cast<int>(sheets_.size()) - 1;
}

XlsxWorkbook::Style XlsxWorkbook::AddStyle(const CellStyle& style)
{
    lxw_format* f = workbook_add_format(workbook_);
    if (!style.numberFormat.empty())
        format_set_num_format(f, style.numberFormat.c_str());
    if (style.bold)
        format_set_bold(f);
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.alignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    formats_.push_back(f);
    return static_cast<Style>(formats_.size()) - 1;
}

XlsxWorkbook::Style XlsxWorkbook::AddNumberFormat(const std::string& format)
{
    CellStyle style;
    style.numberFormat = format;
    return AddStyle(style);
}

lxw_worksheet* XlsxWorkbook::sheet(int index) const
{
    if (index < 0 || index >= static_cast<int>(sheets_.size()))
        throw EInvalidOperation("Planilha: aba inexistente");
    return sheets_[static_cast<std::size_t>(index)];
}

lxw_format* XlsxWorkbook::format(Style style) const
{
    if (style == kDefault)
        return nullptr;
    if (style < 0 || style >= static_cast<int>(formats_.size()))
        throw EInvalidOperation("Planilha: estilo inexistente");
    return formats_[static_cast<std::size_t>(style)];
}

void XlsxWorkbook::WriteText(int s, int row, int column, std::string_view text, Style style)
{
    const CNumbers c;
    const std::string value(clip(text));
    check(worksheet_write_string(sheet(s), static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value.c_str(),
                                 format(style)),
          "texto");
}

void XlsxWorkbook::WriteNumber(int s, int row, int column, double value, Style style)
{
    // Not a number a spreadsheet can hold: the cell says what it is instead.
    if (!std::isfinite(value)) {
        WriteText(s, row, column, std::isnan(value) ? "NaN" : (value > 0 ? "INF" : "-INF"), style);
        return;
    }
    const CNumbers c;
    check(worksheet_write_number(sheet(s), static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                 format(style)),
          "número");
}

void XlsxWorkbook::WriteDateTime(int s, int row, int column, TDateTime value, Style style)
{
    WriteNumber(s, row, column, value.value, style);
}

void XlsxWorkbook::WriteFormula(int s, int row, int column, const std::string& formula, double result, Style style)
{
    const CNumbers c;
    check(worksheet_write_formula_num(sheet(s), static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                      formula.c_str(), format(style), std::isfinite(result) ? result : 0.0),
          "fórmula");
}

void XlsxWorkbook::WriteFormula(int s, int row, int column, const std::string& formula, const std::string& result,
                                Style style)
{
    const CNumbers c;
    check(worksheet_write_formula_str(sheet(s), static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                      formula.c_str(), format(style), result.c_str()),
          "fórmula");
}

void XlsxWorkbook::SetColumnWidth(int s, int column, double width, Style style)
{
    const CNumbers c;
    check(worksheet_set_column(sheet(s), static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width,
                               format(style)),
          "largura de coluna");
}

void XlsxWorkbook::SetPrintFitToWidth(int s, bool landscape)
{
    lxw_worksheet* ws = sheet(s);
    if (landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    worksheet_set_paper(ws, 9); // A4
    worksheet_fit_to_pages(ws, 1, 0);
}

void XlsxWorkbook::Save()
{
    if (!workbook_)
        throw EInvalidOperation("Planilha já gravada");
    lxw_workbook* wb = workbook_;
    workbook_ = nullptr; // closed (and freed) by the call below, whatever it returns
    lxw_error e;
    {
        const CNumbers c;
        e = workbook_close(wb);
    }
    if (e != LXW_NO_ERROR)
        throw EFileError("Não foi possível gravar a planilha \"" + file_->TargetPath() + "\": " + lxw_strerror(e));
    if (!endsLikeAZip(file_->WorkPath()))
        throw EFileError("Não foi possível gravar a planilha \"" + file_->TargetPath() + "\": gravação incompleta");
    file_->Commit();
}

} // namespace korva::xlsx
