// Throughput of the report engine on a 2,000-page listing (100,000 rows,
// three fields, one in the money format): generation into a page list,
// the PDF file from that list, generation streamed straight into the PDF,
// and, as the floor, QPdfWriter drawing the same texts directly.
// Run: QT_QPA_PLATFORM=offscreen ./bench_report [rows]
#include "platform/core/FormatSettings.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PageList.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/report/SystemValue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace korva;
using namespace korva::report;

namespace {

// ru_maxrss is the highest resident size the process has reached so far, counted in kilobytes on
// Linux. It never goes down again, so each reading printed by main includes every earlier stage,
// and a stage shows up only where it rises above the peak before it.
long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Listing {
    // The report's body and its data fields keep the address of this member. It is declared before
    // report so that it is destroyed after it, and a Listing has to stay where it was built, since
    // a copy's report would still point at the first one's rows.
    MemoryPipeline rows{{"CODE", "NAME", "VALUE"}};
    Report report;

    explicit Listing(int count)
    {
        // The amounts alternate in sign and grow with the row: 0.50, then -37.75, then 75.00. The
        // names repeat after 977 rows.
        for (int i = 0; i < count; ++i)
            rows.AddRow({Variant(i + 1), "Conta contabil numero " + std::to_string(i % 977),
                         Variant((i % 2 ? -1.0 : 1.0) * (i * 37.25 + 0.5))});
        report.pageHeader.height = 10;
        report.pageHeader.Add<Label>("Listagem de contas", RectMM{0, 1, 100, 6}, FontSpec{"Arial", 14, true});
        report.pageHeader.Add<Line>(RectMM{0, 9, 203.2, 0});
        report.pageFooter.height = 5;
        report.pageFooter.Add<Label>("Página:", RectMM{180, 0.5, 12, 4}, FontSpec{"Arial", 8});
        report.pageFooter.Add<SystemValue>(SystemValue::Kind::PageNumber, RectMM{193, 0.5, 10, 4}, FontSpec{"Arial", 8});
        report.body.pipeline = &rows;
        report.body.detail.height = 5; // 50 rows a page
        const FontSpec f{"Arial", 8};
        // Add returns the new field, so the format can be set on it in the same statement.
        report.body.detail.Add<DataField>(&rows, "CODE", RectMM{0, 0, 15, 4}, f, Align::Right).format = "#000";
        report.body.detail.Add<DataField>(&rows, "NAME", RectMM{20, 0, 100, 4}, f);
        report.body.detail.Add<DataField>(&rows, "VALUE", RectMM{160, 0, 40, 4}, f, Align::Right).format = "##,#0.00";
    }
};

// The floor: the same texts at the same places, drawn with QPdfWriter in
// device units with no page list, no clipping and no per-page set-up.
double FloorSeconds(const PageList& pages, const QString& path)
{
    // One text operation reduced to what drawText needs: the font's index among the page list's
    // resources, the baseline start in device units, and the string.
    struct Item {
        int font;
        QPointF at;
        QString text;
    };
    std::vector<std::vector<Item>> sheets;
    // Dots per millimetre. With 25.4 mm to the inch this is about 47.24, so a text 100 mm from the
    // left starts near dot 4724. The 1200 must match the resolution set on the writer below, or
    // the texts land in the wrong places.
    const double dpm = 1200 / kMmPerInch;
    // The pages are flattened before the timer starts, so that walking the page list is not
    // charged to the floor. Operations other than text, such as the header line, are left out.
    for (int i = 0; i < pages.Count(); ++i) {
        std::vector<Item> items;
        for (const DrawOp& op : pages.At(i).Ops())
            if (op.kind == OpKind::Text)
                items.push_back({op.res, QPointF(op.TextX() * dpm, op.Baseline() * dpm), op.text});
        sheets.push_back(std::move(items));
    }
    // Built in resource order, so that an item's font number indexes this vector directly.
    std::vector<QFont> fonts;
    for (int i = 0; i < pages.Resources().FontCount(); ++i) {
        QFont f(pages.Resources().Spec(i).family);
        f.setPointSizeF(pages.Resources().Spec(i).sizePt);
        f.setBold(pages.Resources().Spec(i).bold);
        fonts.push_back(f);
    }
    QElapsedTimer t;
    t.start();
    QPdfWriter w(path);
    w.setResolution(1200);
    // Without margins the origin is the corner of the sheet, which is what the page list's
    // positions are scaled from.
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&w);
    bool first = true;
    for (const auto& items : sheets) {
        // QPdfWriter starts out with its first page open. Asking for a new one before the first
        // sheet would put a blank page in front.
        if (!first)
            w.newPage();
        first = false;
        // No font has the index -1, so each sheet sets its font at the first text and after that
        // only when the font changes.
        int current = -1;
        for (const Item& it : items) {
            if (it.font != current) {
                p.setFont(fonts[static_cast<std::size_t>(it.font)]);
                current = it.font;
            }
            p.drawText(it.at, it.text);
        }
    }
    // Ending the painter completes the PDF, so it comes before the clock is read and its cost is
    // counted.
    p.end();
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so the default has to be
    // in the environment before that. A value given by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    korva::Settings() = korva::FormatSettings{};
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;

    Listing listing(rows);
    std::printf("report engine benchmark: %d rows\n", rows);
    std::printf("peak RSS after building the data: %ld KB\n", PeakRssKb());

    // 1. Streamed: generation drawn straight into the PDF, no page list held.
    {
        // This stage runs before any page list exists. Since the peak never falls, a list built
        // earlier would hide how little or how much the streamed run needs by itself.
        listing.report.deviceType = "PDFFile";
        listing.report.outputFileName = dir.filePath("streamed.pdf").toStdString();
        QElapsedTimer t;
        t.start();
        listing.report.Print();
        const double s = t.elapsed() / 1000.0;
        std::printf("streamed generate+PDF : %8.3f s  (%.0f KB file)  peak RSS %ld KB\n", s,
                    QFileInfo(dir.filePath("streamed.pdf")).size() / 1024.0, PeakRssKb());
    }

    // 2. Page list memory grows with the pages held.
    std::printf("page list memory by pages held:\n");
    // A quarter and then half of the rows: 25,000 and 50,000 by default, or about 500 and 1,000
    // pages at 50 rows a page. Each listing and its pages are released before the next is built.
    // The full-size line of this table is printed by the next stage.
    for (int part : {4, 2}) {
        Listing small(rows / part);
        auto pages = small.report.GeneratePages();
        std::printf("  %5d pages: %8.0f KB  (%.1f KB/page)\n", pages->Count(), pages->MemoryBytes() / 1024.0,
                    pages->MemoryBytes() / 1024.0 / pages->Count());
    }

    // 3. Generation into the page list.
    QElapsedTimer t;
    t.start();
    // The list stays alive to the end of main, because both the PDF stage and the floor draw from
    // it.
    auto pages = listing.report.GeneratePages();
    const double gen = t.elapsed() / 1000.0;
    const int n = pages->Count();
    std::printf("  %5d pages: %8.0f KB  (%.1f KB/page)\n", n, pages->MemoryBytes() / 1024.0,
                pages->MemoryBytes() / 1024.0 / n);
    std::printf("generate to page list : %8.3f s  %8.0f pages/s  peak RSS %ld KB\n", gen, n / gen, PeakRssKb());

    // 4. The PDF file from the page list.
    t.restart();
    {
        // The device lives in its own block so that its destructor has run before the time is
        // taken and the size of the file is read.
        PdfDevice pdf(dir.filePath("list.pdf").toStdString());
        pages->Replay(pdf);
    }
    const double pdf = t.elapsed() / 1000.0;
    std::printf("PDF from page list    : %8.3f s  %8.0f pages/s  (%.0f KB file)  peak RSS %ld KB\n", pdf, n / pdf,
                QFileInfo(dir.filePath("list.pdf")).size() / 1024.0, PeakRssKb());

    // 5. Floor.
    const double floor = FloorSeconds(*pages, dir.filePath("floor.pdf"));
    std::printf("QPdfWriter floor      : %8.3f s  %8.0f pages/s  (%.0f KB file)\n", floor, n / floor,
                QFileInfo(dir.filePath("floor.pdf")).size() / 1024.0);
    // Both times cover drawing from pages already generated, so generation does not enter the
    // ratio: 3.0 s against a floor of 2.5 s prints 1.20.
    std::printf("PDF stage / floor     : %8.2f  (goal under 1.5)\n", pdf / floor);
    std::printf("final peak RSS        : %ld KB\n", PeakRssKb());
    return 0;
}
