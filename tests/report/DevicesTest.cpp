// The PDF file and printer devices, read back with pdftotext.
#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"
#include "platform/report/Box.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PageList.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"
#include "platform/report/SystemValue.h"
#include "tests/support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::report;
using korva::test::PdfText;

namespace {

// Sends a small report through the PDF and printer devices and checks the resulting files with
// external tools for text, fonts, paper size and rendered pixels. Tests set the device and file
// name on the report and call Print, or hand finished pages straight to a device, and often
// compare the file with pages generated separately. A hook stands in for the print dialog: it
// points the printer at a PDF file and returns whether to go on. That hook is static, so it
// outlives a test unless it is reset.
struct SmallReport {
    MemoryPipeline rows{{"NAME", "VALUE"}};
    Report report;
    // Counts the runs of the BeforePrint handler. The handler captures this object's address, so
    // the fixture must not be copied or moved.
    int beforePrint = 0;

    // By default 80 rows of 5 mm need 400 mm, more than a Letter or A4 sheet is high, so the
    // report breaks across pages; tests that want one page pass a small count.
    explicit SmallReport(int count = 80)
    {
        for (int i = 1; i <= count; ++i)
            rows.AddRow({"Conta " + std::to_string(i), Variant(i * 1000.5)});
        report.pageHeader.height = 12;
        report.pageHeader.Add<Label>("Balanço Patrimonial", RectMM{100, 2, 100, 6}, FontSpec{"Arial", 14, true},
                                     Align::Right);
        report.pageFooter.height = 5;
        report.pageFooter.Add<Label>("Página:", RectMM{170, 0.5, 12, 4}, FontSpec{"Arial", 8});
        report.pageFooter.Add<SystemValue>(SystemValue::Kind::PageNumber, RectMM{185, 0.5, 10, 4}, FontSpec{"Arial", 8});
        report.body.pipeline = &rows;
        report.body.detail.height = 5;
        report.body.detail.Add<DataField>(&rows, "NAME", RectMM{2, 0, 60, 4}, FontSpec{"Arial", 9});
        report.body.detail.Add<DataField>(&rows, "VALUE", RectMM{150, 0, 40, 4}, FontSpec{"Arial", 9}, Align::Right)
            .format = "##,#0.00";
        report.BeforePrint = [this](Report&) { ++beforePrint; };
    }
};

int PdfPages(const QString& text)
{
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    return static_cast<int>(text.count(QChar('\f')));
}

// Clears the hook however the test ends, including an early return from a failed ASSERT. The hooks
// capture locals by reference and must not be called after the test.
struct HookGuard {
    ~HookGuard() { PrinterDevice::SetDialogHook(nullptr); }
};

} // namespace

TEST(ReportDevices, PdfFileShowsTheTextsInOrder)
{
    QTemporaryDir dir;
    SmallReport r;
    const QString path = dir.filePath("Report.pdf");
    r.report.deviceType = "PDFFile";
    r.report.outputFileName = path.toStdString();
    r.report.showPrintDialog = false;
    r.report.Print();
    // Checked before GeneratePages, which runs the handler once more.
    EXPECT_EQ(r.beforePrint, 1);

    auto pages = r.report.GeneratePages();
    const QString text = PdfText(path);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(PdfPages(text), pages->Count());
    // The form feed after the last page would otherwise leave an empty piece at the end.
    const QStringList sheets = text.split(QChar('\f'), Qt::SkipEmptyParts);
    // Runs on across sheets: each sheet takes up at the row where the one before it stopped.
    int expectRow = 1;
    for (int i = 0; i < sheets.size(); ++i) {
        const QString& sheet = sheets[i];
        const qsizetype title = sheet.indexOf("Balanço Patrimonial");
        ASSERT_GE(title, 0) << "page " << i + 1;
        // Search position within the sheet. It moves past each match, so a row out of order is not
        // found.
        qsizetype pos = title;
        // Each row's name and value on one line, rows in order, all before the footer.
        for (; expectRow <= 80; ++expectRow) {
            // The value is escaped because its thousands dot would match any character in a
            // pattern. Row 1 looks for "Conta 1", spaces, "1.000,50" and the line's end, so a
            // longer number such as "Conta 10" cannot match.
            const QRegularExpression line(QString("Conta %1 +%2\\n")
                                              .arg(expectRow)
                                              .arg(QRegularExpression::escape(QString::fromStdString(
                                                  DataField::FormatValue(Variant(expectRow * 1000.5), "##,#0.00")))));
            const QRegularExpressionMatch m = line.match(sheet, pos);
            // No match means that the row is on the next sheet; whether it really turned up is
            // settled by the count after the loop.
            if (!m.hasMatch())
                break;
            EXPECT_GE(m.capturedStart(), pos);
            pos = m.capturedEnd();
        }
        const qsizetype footer = sheet.indexOf(QRegularExpression(QString("Página: +%1").arg(i + 1)), pos);
        EXPECT_GE(footer, pos) << "page " << i + 1;
    }
    // One past the last row, so all 80 were found in sequence.
    EXPECT_EQ(expectRow, 81);
    EXPECT_TRUE(text.contains("80.040,00"));

    // "Arial" is served by Liberation Sans, embedded in the file.
    QProcess fonts;
    fonts.start("pdffonts", {path});
    // Also false when the tool cannot be started, so these tests need the poppler command line
    // programs installed.
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    // The "yes" after the encoding is the column that tells whether the font is embedded.
    EXPECT_TRUE(list.contains(QRegularExpression("LiberationSans-Bold +CID TrueType +Identity-H +yes"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QRegularExpression("LiberationSans +CID TrueType +Identity-H +yes"))) << list.toStdString();
}

TEST(ReportDevices, PdfDeviceUsesItsResolutionAndFailsOnAMissingFolder)
{
    QTemporaryDir dir;
    SmallReport r(3);
    PdfDevice device(dir.filePath("x.pdf").toStdString());
    // Goes straight to the device, so neither deviceType nor outputFileName plays a part in this
    // half of the test.
    r.report.Generate(device);
    EXPECT_EQ(device.Resolution(), 1200);
    EXPECT_EQ(device.PagesWritten(), 1);

    r.report.deviceType = "PDFFile";
    r.report.outputFileName = dir.filePath("missing/folder/x.pdf").toStdString();
    EXPECT_THROW(r.report.Print(), korva::Exception);
}

TEST(ReportDevices, PrinterDialogCancelPrintsNothing)
{
    HookGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    int asked = 0;
    // Sets a real output file before refusing. If printing went on despite the refusal, the file
    // would appear and the check below would catch it.
    PrinterDevice::SetDialogHook([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return false;
    });
    SmallReport r;
    r.report.deviceType = "Printer";
    r.report.showPrintDialog = true;
    r.report.Print();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportDevices, PrinterDialogOkPrintsToTheChosenFile)
{
    HookGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    QString docName;
    PrinterDevice::SetDialogHook([&](QPrinter& printer) {
        // Read inside the hook, which shows that the document name is already set when the dialog
        // opens.
        docName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    SmallReport r;
    r.report.deviceType = "Printer";
    r.report.Print();
    EXPECT_EQ(docName, "Report");
    ASSERT_TRUE(QFile::exists(path));
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains("Conta 80"));
    EXPECT_EQ(PdfPages(text), r.report.GeneratePages()->Count());
}

TEST(ReportDevices, PrinterHonoursThePageRangeChosenInTheDialog)
{
    HookGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath("range.pdf");
    PrinterDevice::SetDialogHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        // Qt counts pages from 1 here, so this selects the second sheet alone.
        printer.setFromTo(2, 2);
        return true;
    });
    SmallReport r;
    auto pages = r.report.GeneratePages();
    ASSERT_GE(pages->Count(), 2);
    // The second argument asks for the dialog, and so for the hook; without it the range and file
    // set there would not apply.
    ASSERT_TRUE(PrinterDevice::PrintPages(*pages, true));
    const QString text = PdfText(path);
    EXPECT_EQ(PdfPages(text), 1);
    // The sheet keeps its number from the full report: a partial print is not numbered again from
    // 1.
    EXPECT_TRUE(text.contains(QRegularExpression("Página: +2")));
}

// Printing to a file chosen in the dialog replaces the user's earlier file
// only once every page is written.
TEST(ReportDevices, PrintingToAFileReplacesItWholeOrNotAtAll)
{
    HookGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath("balanco.pdf");
    const QByteArray earlier = "the earlier balance sheet";
    // An ASSERT inside a lambda leaves the lambda and not the test, and it needs a void return
    // type.
    auto writeEarlier = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(earlier);
    };
    // An unreadable or missing file reads as empty, which differs from the earlier text and so
    // fails the comparison.
    auto readBack = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    PrinterDevice::SetDialogHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    SmallReport r;
    auto pages = r.report.GeneratePages();
    ASSERT_GE(pages->Count(), 2);

    // A fault after the first page: the earlier file stays, no stray file beside it.
    struct FailAfterFirstPage : PageSink {
        // Held by reference: the wrapper passes calls on to a device that the test owns and that
        // must outlive it.
        PrinterDevice& device;
        int added = 0;
        explicit FailAfterFirstPage(PrinterDevice& d) : device(d) {}
        void Begin(const PageSetup& s, std::shared_ptr<const PageResources> res) override { device.Begin(s, res); }
        void AddPage(Page&& p) override
        {
            // The counter is 0 for the first page, which goes through, and 1 for the second, which
            // throws before reaching the device. At that point the device has one page and has not
            // had End called.
            if (added++ == 1)
                throw korva::Exception("printer went away");
            device.AddPage(std::move(p));
        }
        void End() override { device.End(); }
    };
    writeEarlier();
    {
        // The inner block destroys the device before the folder is looked at, so whatever it
        // tidies up on destruction is done by then.
        PrinterDevice device(pages->Setup());
        // Shows the dialog through the hook and must succeed before pages are replayed into the
        // device.
        ASSERT_TRUE(device.Prepare(true));
        FailAfterFirstPage failing(device);
        EXPECT_THROW(pages->Replay(failing), korva::Exception);
    }
    EXPECT_EQ(readBack().toStdString(), earlier.toStdString());
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"balanco.pdf"});

    // A whole run replaces it.
    ASSERT_TRUE(PrinterDevice::PrintPages(*pages, true));
    EXPECT_EQ(PdfPages(PdfText(path)), pages->Count());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"balanco.pdf"});

    // A folder that is gone is an error that names the file, not a silent nothing.
    PrinterDevice::SetDialogHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("gone/balanco.pdf"));
        return true;
    });
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well.
    try {
        PrinterDevice::PrintPages(*pages, true);
        ADD_FAILURE() << "printing into a missing folder succeeded";
    } catch (const korva::EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("balanco.pdf"), std::string::npos) << e.what();
    }
}

TEST(ReportDevices, UnknownDeviceAndScreenWithoutViewerAreErrors)
{
    SmallReport r(1);
    r.report.deviceType = "Plotter";
    EXPECT_THROW(r.report.Print(), korva::EInvalidOperation);
    r.report.deviceType = "Screen";
    // No screen hook is set yet, so the device name is known but nothing can show the report.
    EXPECT_THROW(r.report.Print(), korva::EInvalidOperation);
    int shown = 0;
    Report::SetScreenHook([&](Report&) { ++shown; });
    r.report.Print();
    // The hook is static and captures a local counter, so it is cleared before the test returns.
    Report::SetScreenHook(nullptr);
    EXPECT_EQ(shown, 1);
}

TEST(ReportDevices, BeforePrintFailureProducesNoFile)
{
    QTemporaryDir dir;
    SmallReport r(5);
    const QString path = dir.filePath("never.pdf");
    // Replaces the fixture's counting handler. The exception has to come out of Print with its own
    // type, not wrapped in a device error.
    r.report.BeforePrint = [](Report&) { throw korva::EDatabaseError("ORA-12541: TNS:no listener"); };
    r.report.deviceType = "PDFFile";
    r.report.outputFileName = path.toStdString();
    EXPECT_THROW(r.report.Print(), korva::EDatabaseError);
    // The handler runs before the output is created, so not even an empty file is left.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportDevices, PaperSizesReachThePdf)
{
    struct Case {
        PageSetup setup;
        const char* expected; // as pdfinfo prints it
    };
    PageSetup a4Listing = PageSetup::A4();
    // Differs a little from true A4, 0.079 mm wider and 0.137 mm shorter, and must still be
    // recognised as A4 in the file.
    a4Listing.SetPaperSize(210.079, 296.863);
    a4Listing.marginBottom = 19.05;
    PageSetup landscape = PageSetup::Letter();
    // The orientation is the one thing changed; the expected 792 x 612 shows that width and height
    // are swapped on output.
    landscape.orientation = Orientation::Landscape;
    const Case cases[] = {
        {PageSetup::Letter(), "612 x 792 pts (letter)"},
        {a4Listing, "595 x 842 pts (A4)"},
        {landscape, "792 x 612 pts (letter)"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        SmallReport r(3);
        r.report.setup = c.setup;
        const QString path = dir.filePath("size.pdf");
        PdfDevice device(path.toStdString());
        r.report.Generate(device);
        QProcess p;
        p.start("pdfinfo", {path});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(info.contains(c.expected)) << info.toStdString();
    }
}

// A paper chosen in the print dialog narrower than the report's layout gets
// the whole page shrunk to its width, proportions kept; a paper as wide or
// wider prints the layout at its own size. Read back as the page image.
TEST(ReportDevices, NarrowerPaperChosenInTheDialogScalesTheWholePage)
{
    struct Case {
        const char* name;
        PageSetup layout;
        QPageSize::PageSizeId paper;
        double boxLeft; // from the sheet's left edge, mm
        double scale;
    };
    // About 0.9727. The block at 211 to 215 mm lies past the 210 mm edge of A4 when unscaled;
    // scaled it lands at about 205.2 to 209.1 mm, just inside.
    const double letterOnA4 = 210.0 / 215.9;
    PageSetup a4Listing = PageSetup::A4();
    a4Listing.SetPaperSize(210.079, 296.863);
    // The A4 listing is 0.079 mm wider than the A4 paper but is listed with scale 1.0: shrinking
    // by that much would move the block less than 0.1 mm, well under a pixel of the rendered
    // image.
    const Case cases[] = {
        {"Letter on A4", PageSetup::Letter(), QPageSize::A4, 211, letterOnA4},   // cut off unscaled
        {"Letter on Letter", PageSetup::Letter(), QPageSize::Letter, 211, 1.0},
        {"A4 listing on Letter", a4Listing, QPageSize::Letter, 200, 1.0},
        {"A4 listing on A4", a4Listing, QPageSize::A4, 200, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookGuard guard;
        QTemporaryDir dir;
        const QString path = dir.filePath("papel.pdf");
        PrinterDevice::SetDialogHook([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            // Stands for the user picking another paper in the dialog, after the report has been
            // laid out for its own.
            printer.setPageSize(QPageSize(c.paper));
            return true;
        });
        SmallReport r(3);
        r.report.setup = c.layout;
        // A black block 4 mm wide, 8 mm high, clear of the header's title.
        const double top = c.layout.marginTop + 25;
        // Raised from 12 mm to hold the block, which ends 33 mm down the header.
        r.report.pageHeader.height = 40;
        // Elements are placed from the margin while boxLeft is measured from the sheet's edge, so
        // the margin is taken off here, just as it is added to the top above.
        r.report.pageHeader.Add<Box>(RectMM{c.boxLeft - c.layout.marginLeft, 25, 4, 8}, QRgb(0xff000000));
        auto pages = r.report.GeneratePages();
        ASSERT_TRUE(PrinterDevice::PrintPages(*pages, true));

        QProcess info;
        info.start("pdfinfo", {path});
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(c.paper == QPageSize::A4 ? "595 x 842 pts (A4)" : "612 x 792 pts (letter)"));

        QProcess render;
        // At 72 dots per inch a pixel is one point. With -singlefile the output is named
        // pagina.png, without a page number.
        render.start("pdftoppm", {"-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", path, dir.filePath("pagina")});
        ASSERT_TRUE(render.waitForFinished(60000));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        const QImage page(dir.filePath("pagina.png"));
        ASSERT_FALSE(page.isNull());
        const double pxPerMm = 72 / 25.4;
        // Converts millimetres on the sheet to a pixel. A point outside the image counts as not
        // dark, so a block cut off by the paper fails the check of its centre.
        const auto dark = [&](double xMm, double yMm) {
            const QPoint p(int(xMm * pxPerMm), int(yMm * pxPerMm));
            return page.rect().contains(p) && qGray(page.pixel(p)) < 100;
        };
        // Where the block lands: its centre dark, the paper just left of it
        // and just above it blank.
        const double left = c.boxLeft * c.scale, right = (c.boxLeft + 4) * c.scale;
        const double upper = top * c.scale, lower = (top + 8) * c.scale;
        EXPECT_TRUE(dark((left + right) / 2, (upper + lower) / 2));
        // The 1.5 mm step is about four pixels, enough to clear blurred edges yet small enough to
        // notice a page that was not scaled.
        EXPECT_FALSE(dark(left - 1.5, (upper + lower) / 2));
        EXPECT_FALSE(dark((left + right) / 2, upper - 1.5));
        EXPECT_TRUE(right < page.width() / pxPerMm);
    }
}
