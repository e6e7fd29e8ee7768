// The workbook export (TF_Print_Form5::exportar_excel2) of a six-column query
// (integer, text, money, date, text, money) against the floor: libxlsxwriter
// writing the same cells directly in its constant-memory mode. Each
// measurement runs in a child process of its own, so the peak memory of one
// does not hide another's. The query reads forward only, as an export of a
// large result should: the module's side then keeps one row at a time.
//
// Run: ./bench_xlsx_export [--rows N] [--large]
//   default: time ratio at 100,000 rows; peak memory at 10,000 and 100,000
//   --large: memory also at 1,000,000 rows (takes a minute or more)
#include "framework/print/TF_Print_Form5.h"
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "tests/support/TestServices.h"
#include "tests/support/RowsDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Handed to posix_spawn, so that a child sees the same environment as its parent, the Qt platform
// setting included.
extern char** environ;

using namespace korva;

namespace {

// The header array and its loop use this count, but the cells themselves are written out one by
// one in cell and floorChild. A new column has to be added in both, in the field list of
// exportChild and here.
constexpr int kColumns = 6;
const double kBaseDate = EncodeDate(2024, 1, 1).value;

// The cells of row r (from 0), the same for both sides.
std::string nome(std::int64_t r) { return "Material " + std::to_string(r % 5000); }
// Different on every row, while nome repeats after 5,000. The sheet thus holds both a text column
// with many repeats and one without any.
std::string descricao(std::int64_t r) { return "Descrição do item " + std::to_string(r) + " do almoxarifado central"; }
// Row 0 gives 0.01 and row 3 gives 3.76; the values start over after 100,000 rows.
double valor(std::int64_t r) { return static_cast<double>(r % 100000) * 1.25 + 0.01; }
// One unit is one day, so the dates run through 365 days from the base and then start again.
double data(std::int64_t r) { return kBaseDate + static_cast<double>(r % 365); }
// Never above zero: row 5 gives -1.25 and row 776 gives -194.
double saldo(std::int64_t r) { return -static_cast<double>(r % 777) / 4; }

// Computes a cell from its position alone, so the query's rows are made as they are read and no
// table of them takes up memory in the measured child. The column order must match the field list
// in exportChild and the writes in floorChild; the last column falls to the default.
Variant cell(std::int64_t r, int c)
{
    switch (c) {
    case 0: return Variant(static_cast<double>(r + 1));
    case 1: return Variant(nome(r));
    case 2: return Variant(valor(r));
    case 3: return Variant(TDateTime(data(r)));
    case 4: return Variant(descricao(r));
    default: return Variant(saldo(r));
    }
}

// The child's own time for the work, read by the parent.
void writeElapsed(const std::string& path, const QElapsedTimer& t)
{
    // The time travels in a file beside the workbook, because an exit status is too small to carry
    // it. Measured in the child, it leaves out process start and, for the export, the set-up of Qt
    // and the form.
    if (FILE* f = std::fopen((path + ".ns").c_str(), "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(t.nsecsElapsed()));
        std::fclose(f);
    }
}

// The floor's side of one measurement. It writes the cells that the export gets from its query,
// using the same value functions, and returns 0 only if the workbook was closed without an error.
int floorChild(std::int64_t rows, const std::string& path)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    // In this mode the library holds only the current row and writes it out once a later one
    // begins. Cells must therefore come row by row from the top, as the loop below does, since an
    // earlier row can no longer be changed.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatório");
    workbook_add_worksheet(wb, "Sheet2");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    const char* headers[kColumns] = {"CODIGO", "NOME", "VALOR", "DATA", "DESCRICAO", "SALDO"};
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), headers[c], nullptr);
    for (std::int64_t r = 0; r < rows; ++r) {
        // Sheet row 0 holds the headers, so query row r goes to r + 1. At 1,000,000 rows the sheet
        // is still under the format's limit of 1,048,576.
        const auto row = static_cast<lxw_row_t>(r + 1);
        worksheet_write_number(ws, row, 0, static_cast<double>(r + 1), nullptr);
        worksheet_write_string(ws, row, 1, nome(r).c_str(), nullptr);
        worksheet_write_number(ws, row, 2, valor(r), nullptr);
        worksheet_write_number(ws, row, 3, data(r), date);
        worksheet_write_string(ws, row, 4, descricao(r).c_str(), nullptr);
        worksheet_write_number(ws, row, 5, saldo(r), nullptr);
    }
    // Closing is what assembles the file and releases the workbook, so the time is written only
    // afterwards.
    const bool ok = workbook_close(wb) == LXW_NO_ERROR;
    writeElapsed(path, t);
    return ok ? 0 : 1;
}

// The export's side of one measurement. The application, the test services, the query's definition
// and the form are set up before the clock starts; opening the query and exporting it are what is
// timed.
int exportChild(int argc, char** argv, std::int64_t rows, const std::string& path)
{
    // Set before QApplication picks its platform. The final 0 leaves a value already in the
    // environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    test::TestServices services; // answers the closing question with No
    // Queued in advance, since the export asks its question while it runs and nobody is there to
    // answer.
    services.messages->answers.push_back(ui::mrNo);
    test::RowsDatabase db;
    db.Define("itens",
              {{"CODIGO", db::FieldType::Integer},
               {"NOME", db::FieldType::String},
               {"VALOR", db::FieldType::Float},
               {"DATA", db::FieldType::DateTime},
               {"DESCRICAO", db::FieldType::String},
               {"SALDO", db::FieldType::Float}},
              rows, cell);
    print::TF_Print_Form5 form;
    form.AfterConstruction();
    QElapsedTimer t;
    t.start();
    db::Query q;
    // Has to be set before Open. It lets the query drop the rows it has passed, on which the
    // memory figures depend.
    q.SetUniDirectional(true);
    q.SetSQL({"itens"});
    q.Open();
    form.exportar_excel2(q, QString::fromStdString(path));
    writeElapsed(path, t);
    // Only the closing question: no error box.
    return services.messages->shown.size() == 1 ? 0 : 1;
}

// What one child reports: the time of its work, its peak resident memory and the size of the
// workbook it wrote.
struct Run {
    double seconds = 0;
    long peakKb = 0;
    long long bytes = 0;
};

// Runs this program as a child for one measurement.
Run measure(const char* mode, std::int64_t rows, const std::string& path)
{
    // This link leads to the running program itself, so the child is found whatever the working
    // directory or the name used to start it.
    const std::string self = "/proc/self/exe";
    std::string rowsText = std::to_string(rows);
    // These five arguments are the form that main recognises as a child call.
    std::vector<std::string> args = {self, "--child", mode, rowsText, path};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn. The
    // list has to end with a null pointer.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    // Returns the resource usage of this one child. RUSAGE_CHILDREN would give the largest of all
    // children so far, and a small run after a large one would show the wrong peak.
    wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = 0;
    r.peakKb = usage.ru_maxrss;
    // A child that was killed by a signal or returned non-zero ends the whole benchmark, so no
    // ratio is printed from a failed run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_xlsx_export: %s child failed\n", mode);
        std::exit(1);
    }
    if (FILE* ns = std::fopen((path + ".ns").c_str(), "r")) {
        long long n = 0;
        if (std::fscanf(ns, "%lld", &n) == 1)
            r.seconds = static_cast<double>(n) / 1e9;
        std::fclose(ns);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) {
        std::fseek(f, 0, SEEK_END);
        r.bytes = std::ftell(f);
        std::fclose(f);
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before the options, which would reject --child as unknown. Here argv[2] is the mode,
    // argv[3] the row count and argv[4] the path.
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        const std::int64_t rows = std::atoll(argv[3]);
        if (std::strcmp(argv[2], "floor") == 0)
            return floorChild(rows, argv[4]);
        return exportChild(argc, argv, rows, argv[4]);
    }
    std::int64_t rows = 100000;
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::atoll(argv[++i]);
        else if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else {
            std::fprintf(stderr, "uso: bench_xlsx_export [--rows N] [--large]\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    const std::string floorPath = (dir.path() + "/floor.xlsx").toStdString();
    const std::string exportPath = (dir.path() + "/export.xlsx").toStdString();

    // Time: the better of three runs of each side.
    Run bestFloor, bestExport;
    // The two sides take turns, so that a slow spell of the machine does not fall on one of them
    // alone. The whole Run of the fastest round is kept, so the peak and file size printed belong
    // to the time beside them. The test for i == 0 is needed because a fresh Run has 0 seconds,
    // which no real run could beat.
    for (int i = 0; i < 3; ++i) {
        const Run f = measure("floor", rows, floorPath);
        const Run e = measure("export", rows, exportPath);
        if (i == 0 || f.seconds < bestFloor.seconds)
            bestFloor = f;
        if (i == 0 || e.seconds < bestExport.seconds)
            bestExport = e;
    }
    std::printf("%lld rows x %d columns\n", static_cast<long long>(rows), kColumns);
    std::printf("  libxlsxwriter directly  %8.3f s  peak %7ld KiB  file %lld bytes\n", bestFloor.seconds,
                bestFloor.peakKb, bestFloor.bytes);
    std::printf("  exportar_excel2         %8.3f s  peak %7ld KiB  file %lld bytes\n", bestExport.seconds,
                bestExport.peakKb, bestExport.bytes);
    std::printf("  time ratio export/floor %8.3f  (the work only; the query's rows made on the fly)\n",
                bestExport.seconds / bestFloor.seconds);

    // These sizes are fixed and do not follow --rows.
    std::vector<std::int64_t> sizes = {10000, 100000};
    if (large)
        sizes.push_back(1000000);
    std::printf("peak memory by rows (KiB):\n  %10s %12s %12s\n", "rows", "floor", "export");
    long firstFloor = 0, firstExport = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Run f = measure("floor", sizes[i], floorPath);
        const Run e = measure("export", sizes[i], exportPath);
        // The smallest size is the baseline, so its own growth prints as +0. If the floor's peak
        // went from 8,000 to 8,100 KiB, the next line would show +100. A growth that stays near
        // zero while the rows increase tenfold means that the memory does not depend on the length
        // of the result.
        if (i == 0) {
            firstFloor = f.peakKb;
            firstExport = e.peakKb;
        }
        std::printf("  %10lld %12ld %12ld   growth over %lld rows: floor %+ld, export %+ld\n",
                    static_cast<long long>(sizes[i]), f.peakKb, e.peakKb, static_cast<long long>(sizes[0]),
                    f.peakKb - firstFloor, e.peakKb - firstExport);
    }
    return 0;
}
