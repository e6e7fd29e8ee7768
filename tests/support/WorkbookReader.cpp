/*
 * Loads a workbook by running an embedded Python script in a child process and turning the JSON it
 * prints into the header's structs. ReadWorkbook quotes script and path for the shell, drains the
 * output, checks the exit status and then the JSON's error entry, and only after that fills
 * sheets, cells and widths. The ok flag turns true at the very end, so callers test it before
 * using the sheets.
 */
#include "tests/support/WorkbookReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace korva::test {

namespace {

// The workbook is opened twice, once for formulas and once with data_only for their stored
// results. Booleans are tested before numbers because Python's bool is a kind of int. A cell
// travels as a ten-element array that ReadWorkbook reads by index, so both sides must change
// together. A width set on a group of columns is spread over it: min 2 and max 4 give keys "2",
// "3" and "4".
const char* kScript = R"PY(
import json, sys, datetime
from openpyxl import load_workbook
from openpyxl.utils import column_index_from_string
try:
    wb = load_workbook(sys.argv[1])
    results = load_workbook(sys.argv[1], data_only=True)
except Exception as e:
    print(json.dumps({"error": repr(e)})); sys.exit(0)
def described(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat(), 0
    if isinstance(v, bool):
        return str(v), 0
    if isinstance(v, (int, float)):
        return repr(v), float(v)
    return ("" if v is None else str(v)), 0
out = []
for ws in wb.worksheets:
    stored = results[ws.title]
    cells = []
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            v = c.value
            t, n = described(v)
            r = stored.cell(row=c.row, column=c.column)
            rt, rn = described(r.value)
            rtype = "" if r.value is None or c.data_type != "f" else ("n" if isinstance(r.value, (int, float)) else "s")
            cells.append([c.row, c.column, c.data_type if v is not None else "", t, n, c.number_format, bool(c.font and c.font.b),
                          rtype, rt, rn])
    widths = {}
    for key, dim in ws.column_dimensions.items():
        if dim.customWidth and dim.width:
            for col in range(dim.min or column_index_from_string(key), (dim.max or column_index_from_string(key)) + 1):
                widths[str(col)] = dim.width
    out.append({"name": ws.title, "max_row": ws.max_row, "cells": cells, "widths": widths})
print(json.dumps({"sheets": out}))
)PY";

// Within single quotes only the quote itself ends the string, so each one closes it, adds an
// escaped quote and reopens: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

Workbook ReadWorkbook(const std::string& path)
{
    Workbook wb;
    // Plain popen: the reader runs in tests with and without a Qt application.
    const std::string command = "/usr/bin/python3 -c " + shellQuoted(kScript) + " " + shellQuoted(path);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        wb.error = "popen failed";
        return wb;
    }
    std::string output;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // A failed import ends here with a nonzero status. A workbook that cannot be loaded exits with
    // 0 and reports through the JSON instead.
    if (::pclose(pipe) != 0) {
        wb.error = "python failed: " + output;
        return wb;
    }
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(output)).object();
    if (root.contains(QStringLiteral("error"))) {
        wb.error = root.value(QStringLiteral("error")).toString().toStdString();
        return wb;
    }
    for (const QJsonValue& sv : root.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject so = sv.toObject();
        WorkbookSheet s;
        s.name = so.value(QStringLiteral("name")).toString().toStdString();
        s.maxRow = so.value(QStringLiteral("max_row")).toInt();
        for (const QJsonValue& cv : so.value(QStringLiteral("cells")).toArray()) {
            const QJsonArray a = cv.toArray();
            WorkbookCell c;
            const QString type = a.at(2).toString();
            // The script sends an empty type for a cell that has a style but no value.
            c.type = type.isEmpty() ? 0 : type.at(0).toLatin1();
            c.text = a.at(3).toString().toStdString();
            c.number = a.at(4).toDouble();
            c.format = a.at(5).toString().toStdString();
            c.bold = a.at(6).toBool();
            const QString resultType = a.at(7).toString();
            // Check this before using the result fields: their text and number are filled for
            // plain cells too, but the type is set only for formulas with a stored result.
            c.resultType = resultType.isEmpty() ? 0 : resultType.at(0).toLatin1();
            c.resultText = a.at(8).toString().toStdString();
            c.resultNumber = a.at(9).toDouble();
            s.cells[{a.at(0).toInt(), a.at(1).toInt()}] = c;
        }
        const QJsonObject widths = so.value(QStringLiteral("widths")).toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            s.widths[it.key().toInt()] = it.value().toDouble();
        wb.sheets.push_back(std::move(s));
    }
    wb.ok = true;
    return wb;
}

} // namespace korva::test
