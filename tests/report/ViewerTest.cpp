// The page viewer, offscreen: navigation with clamping, page-change and
// status callbacks, zoom modes and their scroll ranges, print from the viewer.
#include "platform/report/DataField.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Page.h"
#include "platform/report/PageList.h"
#include "platform/report/PageViewer.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"

#include <QFile>
#include <cmath>
#include <QTest>
#include <QImage>
#include <QPixmap>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::report;

namespace {

struct PageViewerTest : ::testing::Test {
    MemoryPipeline rows{{"NAME"}};
    Report report;
    PageViewer viewer;
    std::vector<int> changes;
    QStringList statuses;

    PageViewerTest()
    {
        for (int i = 1; i <= 260; ++i)
            rows.AddRow({"Linha " + std::to_string(i)});
        report.body.pipeline = &rows;
        report.body.detail.height = 5;
        report.body.detail.Add<DataField>(&rows, "NAME", RectMM{0, 0, 50, 4});
        viewer.resize(800, 600);
        viewer.OnPageChange = [this](PageViewer& v) { changes.push_back(v.AbsolutePageNo()); };
        viewer.OnStatusChange = [this](PageViewer& v) { statuses << v.StatusText(); };
        viewer.SetReport(&report);
        viewer.show();
    }
};

} // namespace

TEST_F(PageViewerTest, PrintToDevicesFillsTheViewerAtItsFirstPage)
{
    EXPECT_EQ(viewer.PageCount(), 0);
    EXPECT_EQ(viewer.AbsolutePageNo(), 0);
    report.deviceType = "Screen";
    report.Print();
    ASSERT_EQ(viewer.PageCount(), 5);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_EQ(viewer.StatusText(), "Página 1 de 5");
}

TEST_F(PageViewerTest, NavigationClampsAndReportsEachChange)
{
    report.PrintToDevices();
    changes.clear();
    statuses.clear();
    viewer.NextPage();
    viewer.NextPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 3);
    viewer.LastPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 5);
    viewer.NextPage(); // already at the last page: nothing changes
    viewer.GotoPage(99);
    EXPECT_EQ(viewer.AbsolutePageNo(), 5);
    viewer.GotoPage(-4);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    viewer.PriorPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    viewer.GotoPage(4);
    viewer.PriorPage();
    viewer.FirstPage();
    EXPECT_EQ(changes, (std::vector<int>{2, 3, 5, 1, 4, 3, 1}));
    EXPECT_EQ(statuses.back(), "Página 1 de 5");
    EXPECT_TRUE(statuses.contains("Página 4 de 5"));
}

TEST_F(PageViewerTest, ZoomModesChangeTheScrollRanges)
{
    report.PrintToDevices();
    QScrollBar* v = viewer.VerticalBar();
    QScrollBar* h = viewer.HorizontalBar();

    // Page width: the sheet fills the width, so only its height scrolls, and
    // a wider viewer shows it larger.
    viewer.SetZoomSetting(PageViewer::ZoomSetting::PageWidth);
    EXPECT_GT(v->maximum(), 0);
    EXPECT_EQ(h->maximum(), 0);
    const int widthZoom = viewer.ZoomPercentage();
    viewer.resize(1000, 600);
    EXPECT_GT(viewer.ZoomPercentage(), widthZoom);
    EXPECT_EQ(h->maximum(), 0);
    viewer.resize(800, 600);

    // Whole page: nothing to scroll.
    viewer.SetZoomSetting(PageViewer::ZoomSetting::WholePage);
    EXPECT_EQ(v->maximum(), 0);
    EXPECT_EQ(h->maximum(), 0);
    EXPECT_LT(viewer.ZoomPercentage(), 100);
    EXPECT_LT(viewer.ZoomPercentage(), widthZoom);

    // A percentage: twice the zoom draws the sheet twice as large and scrolls further.
    viewer.SetZoomPercentage(100);
    EXPECT_EQ(viewer.ZoomPercentage(), 100);
    const double atFull = viewer.PixelsPerMm();
    const int full = v->maximum();
    EXPECT_GT(full, 0);
    viewer.SetZoomPercentage(200);
    EXPECT_DOUBLE_EQ(viewer.PixelsPerMm(), 2 * atFull);
    EXPECT_GT(v->maximum(), full);
    EXPECT_GT(h->maximum(), 0);

    viewer.SetZoomPercentage(10);
    EXPECT_EQ(v->maximum(), 0);
    EXPECT_GT(v->singleStep(), 0);
}

TEST_F(PageViewerTest, ScrollBarsLetAWindowPageThroughASheet)
{
    report.PrintToDevices();
    viewer.pageColor = QColor(255, 0, 255); // a colour nothing else on screen has
    viewer.SetZoomPercentage(100);
    QScrollBar* v = viewer.VerticalBar();
    const int bottom = v->maximum();
    const int middle = viewer.viewport()->width() / 2;
    const int height = viewer.viewport()->height();
    auto sheetAt = [&](int x, int y) { return viewer.viewport()->grab().toImage().pixelColor(x, y) == viewer.pageColor; };

    // The top of the sheet fills the window; scrolled to the bottom, the
    // sheet's end shows with the margin below it.
    EXPECT_TRUE(sheetAt(middle, height - 5));
    v->setValue(bottom);
    EXPECT_EQ(v->value(), bottom);
    EXPECT_TRUE(sheetAt(middle, height - viewer.deadSpace - 5));
    EXPECT_FALSE(sheetAt(middle, height - viewer.deadSpace / 2));

    viewer.NextPage();
    EXPECT_EQ(v->value(), 0); // a new page shows from its top
    EXPECT_FALSE(sheetAt(middle, viewer.deadSpace / 2));
    v->setValue(bottom + 500);
    EXPECT_EQ(v->value(), bottom);

    // The whole page: the sheet in the middle, the margin around it.
    viewer.SetZoomSetting(PageViewer::ZoomSetting::WholePage);
    EXPECT_TRUE(sheetAt(middle, height / 2));
    EXPECT_FALSE(sheetAt(2, 2));
}

TEST_F(PageViewerTest, PrintFromTheViewerGoesThroughThePrinterDialog)
{
    report.PrintToDevices();
    QTemporaryDir dir;
    const QString path = dir.filePath("viewer.pdf");
    bool ok = false;
    PrinterDevice::SetDialogHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return ok;
    });
    EXPECT_FALSE(viewer.Print());
    EXPECT_FALSE(QFile::exists(path));
    ok = true;
    EXPECT_TRUE(viewer.Print());
    PrinterDevice::SetDialogHook(nullptr);
    EXPECT_TRUE(QFile::exists(path));
}

// The viewport position where a point of the sheet is shown.
QPoint ShownAt(const PageViewer& v, double xMm, double yMm)
{
    const QPointF origin = v.SheetPointAt(QPoint(0, 0));
    const double s = v.PixelsPerMm();
    return QPoint(static_cast<int>(std::lround((xMm - origin.x()) * s)), static_cast<int>(std::lround((yMm - origin.y()) * s)));
}

TEST_F(PageViewerTest, ALineUnderTheMouseIsMarkedAndOpensItsRow)
{
    report.PrintToDevices();
    std::vector<int> opened;
    viewer.OnRowOpen = [&](const RowMark& m) {
        EXPECT_EQ(m.pipeline, &rows);
        opened.push_back(m.row);
    };
    viewer.CanOpenRow = [](const RowMark& m) { return m.row != 2; }; // the third line sums nothing
    viewer.GotoPage(2);
    const Page& page = viewer.Pages()->At(1);
    const DrawOp* line = page.FindText("Linha 60"); // 0-based row 59
    ASSERT_NE(line, nullptr);
    const QPoint at = ShownAt(viewer, line->Left() + 5, line->Top() + 2);
    QTest::mouseMove(viewer.viewport(), at);
    ASSERT_NE(viewer.MarkedRow(), nullptr);
    EXPECT_EQ(viewer.MarkedRow()->row, 59);
    QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(viewer.OpenMarkedRow());
    EXPECT_EQ(opened, (std::vector<int>{59, 59}));

    // Beside the line, or on a line that sums nothing: no mark, no opening.
    QTest::mouseMove(viewer.viewport(), ShownAt(viewer, line->Left() + 120, line->Top() + 2));
    EXPECT_EQ(viewer.MarkedRow(), nullptr);
    viewer.GotoPage(1);
    const DrawOp* third = viewer.Pages()->At(0).FindText("Linha 3");
    QTest::mouseMove(viewer.viewport(), ShownAt(viewer, third->Left() + 5, third->Top() + 2));
    EXPECT_EQ(viewer.MarkedRow(), nullptr);
    QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, ShownAt(viewer, third->Left() + 5, third->Top() + 2));
    EXPECT_FALSE(viewer.OpenMarkedRow());
    EXPECT_EQ(opened.size(), 2u);
    // A page change takes the mark away with the line.
    QTest::mouseMove(viewer.viewport(), ShownAt(viewer, third->Left() + 5, third->Top() + 2 + 5));
    ASSERT_NE(viewer.MarkedRow(), nullptr);
    viewer.NextPage();
    EXPECT_EQ(viewer.MarkedRow(), nullptr);
}

TEST(PageViewerLifetime, AReportDestroyedFirstLeavesTheViewerWithItsPages)
{
    PageViewer viewer;
    {
        Report report;
        report.body.detail.height = 5;
        viewer.SetReport(&report);
        report.PrintToDevices();
    }
    EXPECT_EQ(viewer.GetReport(), nullptr);
    EXPECT_EQ(viewer.PageCount(), 1);
}
