// A detail band over many rows: pages filled to the footer, header and footer
// on every page, page numbers in order, nothing lost or printed twice.
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/SystemValue.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::report;

namespace {

struct ListReport {
    MemoryPipeline rows{{"N", "NAME"}};
    Report report;

    explicit ListReport(int count)
    {
        for (int i = 1; i <= count; ++i)
            rows.AddRow({Variant(i), Variant("Row " + std::to_string(i))});
        report.pageHeader.height = 20;
        report.pageHeader.Add<Label>("Header text", RectMM{10, 5, 60, 5}, FontSpec{"Arial", 12, true});
        report.pageHeader.Add<Line>(RectMM{0, 19, 200, 0});
        report.pageFooter.height = 6;
        report.pageFooter.Add<Label>("Page:", RectMM{150, 1, 15, 4}, FontSpec{"Arial", 8});
        report.pageFooter.Add<SystemValue>(SystemValue::Kind::PageNumber, RectMM{170, 1, 10, 4}, FontSpec{"Arial", 8});
        report.body.pipeline = &rows;
        report.body.detail.height = 5;
        report.body.detail.Add<DataField>(&rows, "NAME", RectMM{2, 0, 60, 4}, FontSpec{"Arial", 8});
    }
};

} // namespace

TEST(ReportPagination, DetailRowsFillPagesBetweenHeaderAndFooter)
{
    ListReport r(300);
    auto pages = r.report.GeneratePages();
    const PageSetup& s = r.report.setup;
    const double bodyTop = s.marginTop + 20;
    const double bodyBottom = s.PageHeight() - s.marginBottom - 6;
    const int perPage = static_cast<int>((bodyBottom - bodyTop) / 5 + 1e-9);
    ASSERT_EQ(pages->Count(), (300 + perPage - 1) / perPage);

    int next = 1;
    for (int i = 0; i < pages->Count(); ++i) {
        const Page& p = pages->At(i);
        EXPECT_EQ(p.Number(), i + 1);
        const DrawOp* header = p.FindText("Header text");
        ASSERT_NE(header, nullptr) << "page " << i + 1;
        EXPECT_NEAR(header->Top(), s.marginTop + 5, 1e-4);
        EXPECT_NEAR(header->Left(), s.marginLeft + 10, 1e-4);
        const DrawOp* pageNo = p.FindText(QString::number(i + 1));
        ASSERT_NE(pageNo, nullptr) << "page " << i + 1;
        EXPECT_NEAR(pageNo->Top(), bodyBottom + 1, 1e-4);
        // Rows continue where the previous page stopped, one band height apart, from the body's top.
        double expectTop = bodyTop;
        for (const QString& t : p.Texts()) {
            if (!t.startsWith("Row "))
                continue;
            EXPECT_EQ(t, QString("Row %1").arg(next));
            const DrawOp* op = p.FindText(t);
            EXPECT_NEAR(op->Top(), expectTop, 1e-4) << t.toStdString();
            EXPECT_LE(op->Top() + 5, bodyBottom + 1e-4);
            expectTop += 5;
            ++next;
        }
    }
    EXPECT_EQ(next, 301);
}

TEST(ReportPagination, EmptyMasterGivesOneBlankPage)
{
    ListReport r(0);
    auto pages = r.report.GeneratePages();
    ASSERT_EQ(pages->Count(), 1);
    EXPECT_TRUE(pages->At(0).Ops().empty());
}

TEST(ReportPagination, BeforePrintRunsOncePerPrintBeforeTheFirstPage)
{
    ListReport r(120);
    auto& label = r.report.pageHeader.Add<Label>("-", RectMM{100, 5, 40, 5});
    int calls = 0;
    r.report.BeforePrint = [&](Report&) {
        ++calls;
        label.SetText(QString("run %1").arg(calls));
    };
    auto first = r.report.GeneratePages();
    EXPECT_EQ(calls, 1);
    ASSERT_GT(first->Count(), 1);
    for (int i = 0; i < first->Count(); ++i)
        EXPECT_NE(first->At(i).FindText("run 1"), nullptr);
    auto second = r.report.GeneratePages();
    EXPECT_EQ(calls, 2);
    EXPECT_NE(second->At(0).FindText("run 2"), nullptr);
}

TEST(ReportPagination, PrintTimeIsTakenOnceAndShownOnEveryPage)
{
    ListReport r(300);
    auto& when = r.report.pageFooter.Add<SystemValue>(SystemValue::Kind::PrintDateTime, RectMM{0, 1, 30, 4},
                                                       FontSpec{"Arial", 8});
    when.format = "dd/mm/yyyy hh:nn";
    r.report.pageFooter.Add<SystemValue>(SystemValue::Kind::PrintDateTime, RectMM{40, 1, 30, 4},
                                                       FontSpec{"Arial", 8});
    int ticks = 0;
    SetClockForTesting([&] { return EncodeDateTime(2024, 3, 5, 14, 7 + ticks++, 0); });
    auto pages = r.report.GeneratePages();
    SetClockForTesting(nullptr);
    ASSERT_GT(pages->Count(), 2);
    for (int i = 0; i < pages->Count(); ++i) {
        EXPECT_NE(pages->At(i).FindText("05/03/2024 14:07"), nullptr) << "page " << i + 1;
        EXPECT_NE(pages->At(i).FindText("05/03/2024"), nullptr) << "page " << i + 1;
    }
}
