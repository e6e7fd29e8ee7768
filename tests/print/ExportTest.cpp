// The exports of the report window base, read back as a user's tools read
// them: workbooks through openpyxl, PDF files through pdftotext. Every failing
// export leaves the file that was there.
#include "framework/print/TF_Print_Form5.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/ui/QtServices.h"
#include "platform/ui/Services.h"
#include "tests/support/TestServices.h"
#include "tests/support/PdfText.h"
#include "tests/support/RowsDriver.h"
#include "tests/support/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace korva;
using db::FieldType;
using print::TF_Print_Form5;
using test::PdfText;
using test::ReadWorkbook;

namespace {

// Asked by exportar_excel2 once the workbook is written. The tests compare the whole text, so the
// space before the line break counts too.
const QString kPergunta = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
// The single box exportar_excel2 shows when it fails, whether the cause is the file, the folder or
// the database.
const QString kErro =
    QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
// Asked by exportar_excel and exportar_pdf when the target exists. exportar_excel2 replaces the
// file without this question.
const QString kSobrescrever = QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, so a missing
// file and an empty one look the same here; tests that care check for existence separately.
std::string Read(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates whatever was there. The temporary stream closes at the end of the statement, so the
// bytes are on file before the next step reads or replaces them. A failure to open goes
// unreported, so the folder must exist.
void Put(const QString& path, const std::string& text)
{
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// Fixture with one temporary folder, recorded services, canned rows and one form. Members are
// destroyed in reverse order: the query and the form go first, while the rows, the services and
// the folder they may still use are alive.
class Exports : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests may rely on the folder and
    // the form. AfterConstruction is a separate step: each form a test creates itself needs the
    // same call before it exports.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TF_Print_Form5>();
        form->AfterConstruction();
        // The Part's four kinds of field, two records; the second date has a time of day.
        rows.DefineRows("registros",
                        {{"CODIGO", FieldType::Integer},
                         {"NOME", FieldType::String},
                         {"VALOR", FieldType::Float},
                         {"DATA", FieldType::DateTime}},
                        {{Variant(1.0), Variant("Caneta"), Variant(1234.56), Variant(EncodeDate(2024, 3, 15))},
                         {Variant(2.0), Variant("Lápis \"HB\""), Variant(-0.1),
                          Variant(EncodeDateTime(2024, 12, 31, 18, 30, 5))}});
        // Fields but no records: exportar_excel2 still writes the two headers for it, while
        // exportar_excel writes nothing at all.
        rows.DefineRows("vazio", {{"CODIGO", FieldType::Integer}, {"NOME", FieldType::String}}, {});
        // One record with a null in each of the four kinds of field, to tell a null value from a
        // missing record.
        rows.DefineRows("nulos",
                        {{"CODIGO", FieldType::Integer},
                         {"NOME", FieldType::String},
                         {"VALOR", FieldType::Float},
                         {"DATA", FieldType::DateTime}},
                        {{Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()}});
    }
    // The SQL text is just the name of a row set defined in SetUp or in the test. The fixture
    // keeps the query, and the next call destroys it, so a returned reference is good only until
    // Open is called again.
    db::Query& Open(const std::string& name)
    {
        query = std::make_unique<db::Query>();
        query->SetSQL({name});
        query->Open();
        return *query;
    }
    // Builds a name inside the temporary folder without creating anything. Names are read as
    // Latin-1, so keep them to ASCII.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    test::TestServices svc;
    test::RowsDatabase rows;
    std::unique_ptr<TF_Print_Form5> form;
    std::unique_ptr<db::Query> query;
};

TEST_F(Exports, WorkbookHasTypedCellsUnderTheHeaderRow)
{
    // The answer must be queued before the export, because the question is put and answered inside
    // the call.
    const QString path = Path("saida.xlsx");
    svc.messages->answers.push_back(ui::mrNo);
    form->exportar_excel2(Open("registros"), path);

    ASSERT_EQ(svc.messages->shown.size(), 1u);
    const ui::MessageRequest& q = svc.messages->shown[0];
    EXPECT_EQ(q.title, ".:: Processo Concluído ::.");
    EXPECT_EQ(q.text, kPergunta);
    EXPECT_EQ(q.type, ui::MsgDlgType::Confirmation);
    EXPECT_EQ(q.buttons, (std::vector<ui::MsgDlgBtn>{ui::MsgDlgBtn::Yes, ui::MsgDlgBtn::No}));
    // Answering No must not start any program.
    EXPECT_TRUE(svc.openFile->opened.empty());
    // The export walks the caller's own cursor and leaves it after the last record.
    EXPECT_TRUE(query->Eof());

    const auto wb = ReadWorkbook(path.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    // A first export gives two sheets: the data in the first, and a second one that stays empty.
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(wb.sheets[0].name, "Relatório");
    EXPECT_EQ(wb.sheets[1].name, "Sheet2");
    EXPECT_TRUE(wb.sheets[1].cells.empty());
    const auto& s = wb.sheets[0];
    // One header row plus two records.
    EXPECT_EQ(s.maxRow, 3);
    const char* headers[] = {"CODIGO", "NOME", "VALOR", "DATA"};
    // Sheet rows and columns count from 1, the array from 0, hence c + 1.
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(s.at(1, c + 1));
        EXPECT_EQ(s.at(1, c + 1)->type, 's');
        EXPECT_EQ(s.at(1, c + 1)->text, headers[c]);
    }
    // The type letters are the reader's: 'n' for a number, 's' for text, 'd' for a date.
    struct Expected { int row, col; char type; std::string text; std::string format; };
    // The date format follows the value, not the field: 15/03/2024 at midnight gets the plain date
    // format, while 31/12/2024 18:30:05 in the same column gets the one with hours.
    const Expected cells[] = {
        {2, 1, 'n', "1", "General"},           {2, 2, 's', "Caneta", "General"},
        {2, 3, 'n', "1234.56", "General"},     {2, 4, 'd', "2024-03-15T00:00:00", "dd/mm/yyyy"},
        {3, 1, 'n', "2", "General"},           {3, 2, 's', "Lápis \"HB\"", "General"},
        {3, 3, 'n', "-0.1", "General"},        {3, 4, 'd', "2024-12-31T18:30:05", "dd/mm/yyyy hh:mm:ss"},
    };
    for (const Expected& e : cells) {
        // Names the cell in a failure message, as in "3,4" for row 3, column 4.
        SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.col));
        const auto* c = s.at(e.row, e.col);
        // A cell that was never written comes back as a null pointer, so this has to stop the test
        // before the fields are read.
        ASSERT_TRUE(c);
        EXPECT_EQ(c->type, e.type);
        EXPECT_EQ(c->text, e.text);
        EXPECT_EQ(c->format, e.format);
    }
    // Nothing beyond the writer's defaults: no widths.
    EXPECT_TRUE(s.widths.empty());
}

TEST_F(Exports, EmptyAndNullValues)
{
    // One No for each of the two exports below.
    svc.messages->answers = {ui::mrNo, ui::mrNo};
    form->exportar_excel2(Open("vazio"), Path("vazio.xlsx"));
    auto wb = ReadWorkbook(Path("vazio.xlsx").toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    EXPECT_EQ(wb.sheets[0].maxRow, 1);
    // The two headers and nothing else.
    EXPECT_EQ(wb.sheets[0].cells.size(), 2u);
    EXPECT_EQ(wb.sheets[0].at(1, 2)->text, "NOME");

    // A null number, integer or date is 0; a null text an empty cell.
    TF_Print_Form5 other;
    // A fresh form, because a form carries its sheets over from one export to the next.
    other.AfterConstruction();
    other.exportar_excel2(Open("nulos"), Path("nulos.xlsx"));
    wb = ReadWorkbook(Path("nulos.xlsx").toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    const auto& s = wb.sheets[0];
    // Columns 1, 3 and 4 are the integer, the float and the date. The null date must arrive as a
    // plain number, not as a date cell.
    for (int c : {1, 3, 4}) {
        ASSERT_TRUE(s.at(2, c)) << c;
        EXPECT_EQ(s.at(2, c)->type, 'n') << c;
        EXPECT_EQ(s.at(2, c)->number, 0.0) << c;
    }
    // No cell at all, rather than a cell holding an empty text.
    EXPECT_EQ(s.at(2, 2), nullptr);
}

TEST_F(Exports, SecondExportOfAnInstanceAddsASheetAndReplacesTheFile)
{
    // The old content is no workbook, so reading the path successfully at the end proves that it
    // was replaced and not added to.
    const QString path = Path("duas.xlsx");
    Put(path, "arquivo antigo");
    svc.messages->answers = {ui::mrNo, ui::mrNo};
    form->exportar_excel2(Open("registros"), path);
    form->exportar_excel2(Open("vazio"), path);
    // Only the two questions: an existing file is replaced without asking.
    ASSERT_EQ(svc.messages->shown.size(), 2u);
    EXPECT_EQ(svc.messages->shown[1].text, kPergunta);

    const auto wb = ReadWorkbook(path.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    // Two sheets from the first export and one more from the second. The added sheet is the last
    // one; the data of the second export still goes to the first sheet.
    ASSERT_EQ(wb.sheets.size(), 3u);
    EXPECT_EQ(wb.sheets[0].name, "Relatório");
    EXPECT_EQ(wb.sheets[1].name, "Sheet2");
    EXPECT_EQ(wb.sheets[2].name, "Sheet3");
    EXPECT_EQ(wb.sheets[0].maxRow, 1); // the second export's rows only: none
    // The form's writer remembers the path it was last given.
    EXPECT_EQ(form->XLS.FileName, path);
}

// Yes opens the file: the desktop's program first, the office suite second,
// else the warning.
TEST_F(Exports, YesOpensTheWorkbook)
{
    // The two flags are what the recorded services report as the outcome of opening; the counts
    // are the calls expected on each route.
    struct Case { bool desktop, suite; size_t desktopCalls, suiteCalls; bool warning; };
    // In the second case the desktop fails, so the suite is tried once and no warning appears. In
    // the third both fail, so both counts are 1 and the warning follows.
    const Case cases[] = {{true, true, 1, 0, false}, {false, true, 1, 1, false}, {false, false, 1, 1, true}};
    for (const Case& c : cases) {
        // New services for each case, so the call counts and boxes start from zero.
        test::TestServices local;
        local.openFile->result = c.desktop;
        local.openFile->officeSuiteResult = c.suite;
        local.messages->answers.push_back(ui::mrYes);
        TF_Print_Form5 w;
        w.AfterConstruction();
        // The same path each round: from the second case on the file already exists, and
        // exportar_excel2 replaces it without a further box.
        const QString path = Path("abrir.xlsx");
        w.exportar_excel2(Open("registros"), path);
        EXPECT_EQ(local.openFile->opened.size(), c.desktopCalls);
        EXPECT_EQ(local.openFile->openedInOfficeSuite.size(), c.suiteCalls);
        if (!local.openFile->opened.empty()) {
            EXPECT_EQ(local.openFile->opened[0], path);
        }
        // The question counts as the first box, the warning as the second.
        ASSERT_EQ(local.messages->shown.size(), c.warning ? 2u : 1u);
        if (c.warning) {
            EXPECT_EQ(local.messages->shown[1].title, ".:: Advertência ::.");
            EXPECT_EQ(local.messages->shown[1].text,
                      "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
                      "softwares estão instalado!");
            EXPECT_EQ(local.messages->shown[1].type, ui::MsgDlgType::Warning);
        }
    }
}

// The same three routes with the real service and nothing installed: a
// desktop of our own (XDG folders in a temporary place, a PATH with stand-ins
// for xdg-mime, xdg-open and the office suite that note their calls). The
// desktop's program is taken only when the desktop names one for the
// workbook's type; otherwise the office suite, else the warning.
TEST_F(Exports, YesOpensTheWorkbookWhereTheDesktopHasAProgramForIt)
{
    const QString mime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // Declared before the environment guard, so the variables are put back before the folder they
    // point to is removed.
    QTemporaryDir desk;
    ASSERT_TRUE(desk.isValid());
    const QString bin = desk.filePath("bin"), config = desk.filePath("config"), data = desk.filePath("data"),
                  calls = desk.filePath("calls");
    // "none" stays empty and serves as XDG_CONFIG_DIRS, so that the machine's own file
    // associations do not decide the outcome.
    for (const QString& d : {bin, config, data, desk.filePath("none")})
        ASSERT_TRUE(QDir().mkpath(d));
    // Writes a shell script into the folder that will be the whole PATH. Without the execute
    // permission it would not be found as a program.
    auto script = [&](const char* name, const std::string& body) {
        // A script of the same name is overwritten.
        const QString path = bin + "/" + name;
        Put(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // xdg-utils' xdg-mime reads the user's mimeapps.list the same way.
    script("xdg-mime", "[ \"$1\" = query ] && [ \"$2\" = default ] || exit 1\n"
                       "f=\"$XDG_CONFIG_HOME/mimeapps.list\"\n"
                       "[ -f \"$f\" ] || exit 0\n"
                       "/bin/sed -n \"s|^$3=\\([^;]*\\).*|\\1|p\" \"$f\"\n");
    const std::string note = "echo \"$(/usr/bin/basename \"$0\") $1\" >> '" + calls.toStdString() + "'\n";
    script("xdg-open", note);

    // "had" tells a variable that was not set from one set to an empty value, since the old bytes
    // are empty in both cases.
    struct Env {
        const char* name;
        QByteArray old;
        bool had;
    };
    std::vector<Env> saved;
    // Records the old state before overwriting it. Each variable is set once, so restoring in the
    // same order brings back the original values.
    auto set = [&](const char* name, const QString& value) {
        saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value.toLocal8Bit());
    };
    set("PATH", bin);
    set("XDG_CONFIG_HOME", config);
    set("XDG_DATA_HOME", data);
    set("XDG_CONFIG_DIRS", desk.filePath("none"));
    // XDG_DATA_DIRS stays: the MIME database of the system lives there.
    struct Restore {
        // Refers to the vector above, which is declared earlier and so outlives this guard.
        std::vector<Env>& saved;
        // Runs on each way out of the test, also when an ASSERT returns early, so later tests do
        // not inherit the narrowed PATH.
        ~Restore()
        {
            for (const Env& e : saved)
                e.had ? (void)qputenv(e.name, e.old) : (void)qunsetenv(e.name);
        }
    } restore{saved};

    struct Case {
        const char* name;
        bool desktopProgram, officeSuite;
        const char* opener; // who was called, or nothing
    };
    // The first case has the office suite present as well, which shows that the desktop's program
    // comes first and not merely that it is the one available.
    const Case cases[] = {
        {"the desktop names a program", true, true, "xdg-open"},
        {"no program, the office suite", false, true, "soffice"},
        {"neither: the warning", false, false, nullptr},
    };
    // Each round starts by removing the notes, the association and the suite of the previous one;
    // otherwise the later cases would still find them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(calls);
        QFile::remove(config + "/mimeapps.list");
        QFile::remove(bin + "/soffice");
        if (c.desktopProgram)
            Put(config + "/mimeapps.list", "[Default Applications]\n" + mime.toStdString() + "=planilha.desktop;\n");
        // The suite is present only as an executable in PATH, so leaving the script out is the
        // same as not having it installed.
        if (c.officeSuite)
            script("soffice", note);

        // The real opener is put in after the test services, so that it is the one in use while
        // the boxes are still recorded and answered.
        test::TestServices local;
        ui::Services::SetOpenFile(std::make_unique<ui::QtOpenFileService>());
        local.messages->answers.push_back(ui::mrYes);
        TF_Print_Form5 w;
        w.AfterConstruction();
        const QString path = Path("abrir.xlsx");
        w.exportar_excel2(Open("registros"), path);

        if (c.opener) {
            const std::string expected = std::string(c.opener) + " " + path.toStdString() + "\n";
            EXPECT_TRUE(QTest::qWaitFor([&] { return Read(calls) == expected; }, 10000)) << Read(calls);
        } else {
            EXPECT_FALSE(QFile::exists(calls)) << Read(calls);
        }
        ASSERT_EQ(local.messages->shown.size(), c.opener ? 1u : 2u);
        if (!c.opener) {
            EXPECT_EQ(local.messages->shown[1].title, ".:: Advertência ::.");
        }
    }
}

// A failing export shows the box, asks nothing, and leaves the old file.
TEST_F(Exports, FailedWorkbookKeepsTheOldFile)
{
    // readOnly and faultyQuery choose the cause of failure; with both false, the missing folder is
    // the cause.
    struct Case { const char* name; QString path; bool readOnly; bool faultyQuery; };
    // "pasta" is created and "falta" is deliberately not.
    QDir(dir.path()).mkdir("pasta");
    const Case cases[] = {
        {"arquivo somente leitura", Path("pasta/ro.xlsx"), true, false},
        {"pasta inexistente", Path("falta/x.xlsx"), false, false},
        {"erro do banco no meio", Path("pasta/meio.xlsx"), false, true},
    };
    // A thousand numbers, with the driver failing at row 501, so the error arrives after the
    // export has already taken in several hundred records.
    rows.Define("falha", {{"N", FieldType::Float}}, 1000, [](std::int64_t r, int) { return Variant(double(r)); });
    rows.Get("falha").failAtRow = 501;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // While it exists, these services receive the boxes even of the fixture's form, which was
        // created earlier.
        test::TestServices local;
        // A missing folder cannot hold an old file, so that case has nothing to keep.
        if (QFileInfo(c.path).dir().exists())
            Put(c.path, "bom");
        // Must follow the writing of the old text. The folder itself stays writable, so a
        // replacement by renaming alone would succeed: the export has to respect the file's own
        // permission.
        if (c.readOnly)
            QFile::setPermissions(c.path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Hidden entries are listed too, so a temporary file left beside the target would show up
        // in the comparison at the end.
        const auto before = QDir(dir.filePath("pasta")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        db::Query q;
        q.SetSQL({c.faultyQuery ? "falha" : "registros"});
        q.Open();
        form->exportar_excel2(q, c.path);
        // Exactly one box: the error, with no question about opening a file.
        ASSERT_EQ(local.messages->shown.size(), 1u);
        EXPECT_EQ(local.messages->shown[0].text, kErro);
        EXPECT_EQ(local.messages->shown[0].type, ui::MsgDlgType::Information);
        EXPECT_EQ(local.messages->shown[0].buttons, std::vector<ui::MsgDlgBtn>{ui::MsgDlgBtn::OK});
        if (QFileInfo(c.path).dir().exists()) {
            EXPECT_EQ(Read(c.path), "bom");
        }
        EXPECT_EQ(QDir(dir.filePath("pasta")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

// exportar_excel: the kind of each cell comes from its text.
TEST_F(Exports, ExcelAutomationWorkbookReadsEachCellsText)
{
    rows.DefineRows("textos",
                    {{"DESCRICAO_COMPLETA", FieldType::String},
                     {"QUANDO", FieldType::DateTime},
                     {"VALOR", FieldType::Float},
                     {"EXTRA", FieldType::String}},
                    {{Variant("00123"), Variant(EncodeDate(2024, 5, 12)), Variant(2.5), Variant("x")},
                     {Variant("uma descrição bem comprida"), Variant(EncodeDateTime(2024, 5, 12, 8, 0, 0)),
                      Variant::Null(), Variant("y")},
                     {Variant("12/05/2024"), Variant::Null(), Variant(1e6), Variant("z")}});
    const QString path = Path("auto.xlsx");
    // The last argument limits the export to the first three of the four fields.
    form->exportar_excel(Open("textos"), path, 3);
    ASSERT_EQ(svc.messages->shown.size(), 1u);
    EXPECT_EQ(svc.messages->shown[0].text, "Relatório exportado com sucesso");
    EXPECT_EQ(svc.messages->shown[0].type, ui::MsgDlgType::Information);

    const auto wb = ReadWorkbook(path.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    // This export creates a single sheet, unlike exportar_excel2 with its two.
    ASSERT_EQ(wb.sheets.size(), 1u);
    const auto& s = wb.sheets[0];
    EXPECT_EQ(s.at(1, 4), nullptr); // three columns only
    struct Expected { int row, col; char type; std::string text; };
    // The field type does not decide: the text "00123" turns into the number 123 and loses its
    // zeros, while a true date with a time ends up as text.
    const Expected cells[] = {
        {1, 1, 's', "DESCRICAO_COMPLETA"},
        {2, 1, 'n', "123"},                         // digits in a text field: a number
        {2, 2, 'd', "2024-05-12T00:00:00"},         // a date without time: a date
        {2, 3, 'n', "2.5"},
        {3, 1, 's', "uma descrição bem comprida"},
        {3, 2, 's', "12/05/2024 08:00:00"},         // with a time it does not read as a date: text
        {4, 1, 'd', "2024-05-12T00:00:00"},         // a text that reads as a date
        {4, 3, 'n', "1000000"},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.col));
        const auto* c = s.at(e.row, e.col);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->type, e.type);
        EXPECT_EQ(c->text, e.text);
    }
    // Empty fields are empty cells (a null float too).
    EXPECT_EQ(s.at(3, 3), nullptr);
    EXPECT_EQ(s.at(4, 2), nullptr);
    // Widths: header 18 characters -> 21, then the longest value (26) -> 36;
    // the first date (10) -> 20, which the date-time text (19) fits; VALOR
    // never passes the default width. The file stores a width with the
    // writer's padding of 0.71 characters.
    EXPECT_DOUBLE_EQ(s.widths.at(1), 36 + 0.7109375);
    EXPECT_DOUBLE_EQ(s.widths.at(2), 20 + 0.7109375);
    // No width is stored for this column, so it keeps the default.
    EXPECT_EQ(s.widths.count(3), 0u);
}

TEST_F(Exports, ExcelAutomationAsksBeforeReplacing)
{
    const QString path = Path("existe.xlsx");
    Put(path, "antigo");
    svc.messages->answers.push_back(ui::mrNo);
    form->exportar_excel(Open("registros"), path, 0);
    // After No there is neither a success box nor an error.
    ASSERT_EQ(svc.messages->shown.size(), 1u);
    EXPECT_EQ(svc.messages->shown[0].text, kSobrescrever);
    EXPECT_EQ(svc.messages->shown[0].type, ui::MsgDlgType::Warning);
    EXPECT_EQ(Read(path), "antigo");

    svc.messages->answers.push_back(ui::mrYes);
    form->exportar_excel(Open("vazio"), path, 0);
    // The refused question, the accepted question and the success box.
    ASSERT_EQ(svc.messages->shown.size(), 3u);
    EXPECT_EQ(svc.messages->shown[2].text, "Relatório exportado com sucesso");
    const auto wb = ReadWorkbook(path.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    EXPECT_TRUE(wb.sheets[0].cells.empty()); // no rows, no headers

    // More columns than fields, or a file that cannot be written: the
    // failure goes to the caller (the exception handler), the file stays.
    svc.messages->answers.push_back(ui::mrYes);
    // Nine columns are asked of a query with four fields.
    EXPECT_THROW(form->exportar_excel(Open("registros"), path, 9), Exception);
    // Read-only from here on, so the Yes that follows agrees to a replacement that cannot be
    // carried out.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    svc.messages->answers.push_back(ui::mrYes);
    EXPECT_THROW(form->exportar_excel(Open("registros"), path, 0), EFileError);
    // The three boxes from before plus one question for each failed call.
    EXPECT_EQ(svc.messages->shown.size(), 5u); // the two questions, no success box
}

TEST_F(Exports, PdfAsksBeforeReplacingAndKeepsTheOldFileOnFailure)
{
    // One label in the page header is enough to find the report's text again in the PDF.
    report::Report rep;
    rep.pageHeader.height = 20;
    rep.pageHeader.Add<report::Label>(QStringLiteral("Relatório de teste"), report::RectMM{10, 5, 80, 6});
    const QString path = Path("rel.pdf");

    // The file does not exist yet, so the success box is the first box.
    form->exportar_pdf(rep, path);
    ASSERT_EQ(svc.messages->shown.size(), 1u);
    EXPECT_EQ(svc.messages->shown[0].text, "Relatório exportado com sucesso");
    EXPECT_TRUE(PdfText(path).contains("Relatório de teste"));
    // The export leaves its device settings on the caller's report object.
    EXPECT_EQ(rep.deviceType, "PDFFile");
    EXPECT_FALSE(rep.showPrintDialog);

    // Existing file: No keeps it untouched.
    Put(path, "antigo");
    svc.messages->answers.push_back(ui::mrNo);
    form->exportar_pdf(rep, path);
    ASSERT_EQ(svc.messages->shown.size(), 2u);
    EXPECT_EQ(svc.messages->shown[1].text, kSobrescrever);
    EXPECT_EQ(Read(path), "antigo");

    // A report that fails half-way leaves the old file and no success box.
    rep.BeforePrint = [](report::Report&) { throw Exception("falha no relatório"); };
    svc.messages->answers.push_back(ui::mrYes);
    // The question comes before the report runs, so the Yes is used up although nothing is
    // written.
    EXPECT_THROW(form->exportar_pdf(rep, path), Exception);
    EXPECT_EQ(Read(path), "antigo");
    EXPECT_EQ(svc.messages->shown.size(), 3u);
    // Hidden files count as well: the old rel.pdf alone remains, with no half-written file next to
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A full device: the error is reported, never a success.
    rep.BeforePrint = nullptr;
    // On Linux this device accepts being opened but fails each write for lack of space. It exists,
    // so the overwrite question comes first and needs its Yes.
    if (QFile::exists("/dev/full")) {
        svc.messages->answers.push_back(ui::mrYes);
        EXPECT_THROW(form->exportar_pdf(rep, QStringLiteral("/dev/full")), EFileError);
        // Three boxes from before and the question; a success box would make five.
        EXPECT_EQ(svc.messages->shown.size(), 4u);
    }
}

} // namespace
