// The balance sheet's structure, rebuilt with small in-memory pipelines: an
// empty detail over the master rows, a never-breaking group whose footer
// holds the assets region (assets subreport, its summary holding the
// inventory region) and the liabilities region 2.141 mm below wherever the
// assets region ends.
#include "platform/core/Exception.h"
#include "platform/report/Box.h"
#include "platform/report/CheckBox.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Region.h"
#include "platform/report/Report.h"
#include "platform/report/ReportImage.h"
#include "platform/report/SubReport.h"
#include "platform/report/SystemValue.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::report;

namespace {

// Builds a balance sheet from in-memory rows, generates its pages and checks where each text
// lands, to a ten-thousandth of a millimetre in most cases. The fixture lays out the report once
// in its constructor; a test then adds rows, calls GeneratePages and searches the resulting draw
// operations by text. Expected positions are added up from the same band heights and offsets the
// fixture sets, so a changed height there must be changed in the tests' sums too. Rows have to be
// in the pipelines before the pages are generated, because the layout depends on how many there
// are.
const FontSpec k8{"Arial", 8};
const FontSpec k8Bold{"Arial", 8, true};
const FontSpec k8Italic{"Arial", 8, false, true};
const FontSpec k9Bold{"Arial", 9, true};

// The report keeps raw pointers to the three pipelines beside it, so a copied or moved fixture
// would still read the rows of the old object. Each test therefore builds its own in place.
struct BalanceSheet {
    MemoryPipeline assets{{"DESCRICAO", "NUMERO_CONTA", "DESCRICAO_CONTA", "CODIGO_BANCO", "NOME_BANCO", "VALOR_TOTAL"}};
    MemoryPipeline inventory{{"CONTA", "DESCRICAO", "DESCRICAO_CONTA", "VALOR", "TOTAL_GERAL_ATIVO"}};
    MemoryPipeline liabilities{{"DESCRICAO", "CONTA", "DESCRICAO_CONTA", "VALOR", "TOTAL_PASSIVO",
                                "PREJUIZO_ACUMULADO", "DIFERENCA_BALANCO"}};
    // Declared after the pipelines, so it is destroyed before them and its pointers to them stay
    // valid for its whole life.
    Report report;
    // Borrowed pointers to elements created inside the closing group's footer; they are null until
    // the constructor reaches those Add calls.
    Region* regionAssets = nullptr;
    Region* regionLiabilities = nullptr;

    BalanceSheet()
    {
        report.setup = PageSetup::Letter();
        report.setup.SetMargins(6.35);

        Band& h = report.pageHeader;
        h.height = 41.540;
        h.Add<ReportImage>(RectMM{2.646, 0, 51.858, 20.373}).name = "ppImage1";
        h.Add<Label>("Balanço Patrimonial", RectMM{153.447, 14.552, 49.212, 5.821}, FontSpec{"Arial", 14, true}, Align::Right);
        h.Add<Line>(RectMM{2.646, 20.638, 200.228, 0});
        h.Add<Label>("Empresa Local:", RectMM{10.319, 22.490, 20.373, 3.704}, k8Italic, Align::Right);
        // Starts with no text and zero width. With autoWidth the drawn width comes from whatever
        // text is set before printing, so a long name is not clipped; the BeforePrint test checks
        // this.
        auto& local = h.Add<Label>("", RectMM{31.329, 22.490, 0, 3.704}, k8Italic);
        local.name = "ppEmpresaLocal";
        local.autoWidth = true;
        // The name is the key by which a BeforePrint handler finds this check box through
        // ElementByName, so renaming it breaks that lookup.
        h.Add<CheckBox>(RectMM{141.614, 37.308, 6.350, 4.230}).name = "myCheckBoxSaldoZero";
        h.Add<Label>("Ocultar Contas com Saldo Zero", RectMM{145.579, 37.572, 41.275, 3.704}, k8Italic);
        h.Add<Box>(RectMM{188.107, 36.314, 14.552, 5.027}, qRgb(201, 201, 201), false);
        h.Add<Label>("CTB004", RectMM{189.402, 36.771, 12.435, 4.233}, FontSpec{"Arial", 10, true});
        h.Add<Line>(RectMM{0.998, 41.253, 201.864, 0});

        Band& f = report.pageFooter;
        f.height = 4.498;
        f.Add<Line>(RectMM{2.646, 0, 210.414, 0});
        f.Add<Label>("Emissão:", RectMM{129.047, 0.529, 11.642, 3.703}, k8);
        f.Add<SystemValue>(SystemValue::Kind::PrintDateTime, RectMM{141.745, 0.529, 22.225, 3.704}, k8).format =
            "dd/mm/yyyy hh:nn";
        f.Add<Label>("Página:", RectMM{189.197, 0.529, 9.261, 3.704}, k8);
        f.Add<SystemValue>(SystemValue::Kind::PageNumber, RectMM{199.250, 0.529, 3.440, 3.703}, k8);

        // The master walks the same pipeline that the assets subreport prints. Its detail has no
        // height, so this first pass takes no room on the page and serves to reach the group
        // footer where the content is.
        report.body.pipeline = &assets;
        report.body.detail.height = 0;
        // No pipeline is given and none of the three has a DATA_SAIDA column, so no change of
        // value can split the rows, and the footer comes once, after the last one.
        Group& closing = report.body.AddGroup(nullptr, "DATA_SAIDA");
        closing.header.height = 0;
        closing.footer.height = 20;

        // The 10 mm height is a design value. The tests expect the region to end where its content
        // ends: with Fill(2, 2, 2) it runs 40.619 mm, from 47.890 to 88.509.
        regionAssets = &closing.footer.Add<Region>(RectMM{1.323, 0, 201.374, 10});
        regionAssets->name = "ppRegion_Ativos";
        auto& subA = regionAssets->Add<SubReport>(RectMM{0, 0, 201.374, 10}, &assets);
        subA.name = "ppSubReport_Ativos";
        subA.body.title.height = 7.409;
        subA.body.title.Add<Label>("ATIVO", RectMM{2.117, 1.245, 9.260, 3.969}, k9Bold);
        subA.body.detail.height = 3.818;
        subA.body.detail.Add<DataField>(&assets, "DESCRICAO", RectMM{1.588, 0, 102.923, 3.440}, k8);
        // Shares its left edge with DESCRICAO above. The two do not overprint because a row fills
        // one of them and leaves the other null: the heading row has a description, the account
        // rows a number.
        subA.body.detail.Add<DataField>(&assets, "NUMERO_CONTA", RectMM{1.588, 0, 23.468, 3.440}, k8);
        subA.body.detail.Add<DataField>(&assets, "DESCRICAO_CONTA", RectMM{25.539, 0, 78.846, 3.440}, k8);
        subA.body.detail.Add<DataField>(&assets, "CODIGO_BANCO", RectMM{105.998, 0, 6.613, 3.440}, k8).format = "#000";
        subA.body.detail.Add<DataField>(&assets, "NOME_BANCO", RectMM{113.515, 0, 53.181, 3.440}, k8);
        subA.body.detail.Add<DataField>(&assets, "VALOR_TOTAL", RectMM{168.275, 0, 33.602, 3.440}, k8, Align::Right).format =
            "##,#0.00";
        subA.body.summary.height = 10.848;
        // Nested in the summary band, so the inventory starts after the last assets row, and its
        // growth pushes down the end of the assets region and with it the liabilities.
        auto& regionInv = subA.body.summary.Add<Region>(RectMM{0.617, 4.210, 201.374, 6.572});
        regionInv.name = "ppRegion_Estoque";
        auto& subC = regionInv.Add<SubReport>(RectMM{0.230, 0.810, 201.374, 5}, &inventory);
        subC.name = "ppSubReport_Estoque";
        subC.body.detail.height = 3.440;
        subC.body.detail.Add<DataField>(&inventory, "CONTA", RectMM{1.588, 0, 11.534, 3.440}, k8, Align::Right);
        subC.body.detail.Add<DataField>(&inventory, "DESCRICAO", RectMM{1.523, 0, 111.710, 3.439}, k8);
        subC.body.detail.Add<DataField>(&inventory, "DESCRICAO_CONTA", RectMM{14.324, 0, 99.007, 3.440}, k8);
        subC.body.detail.Add<DataField>(&inventory, "VALOR", RectMM{168.275, 0, 33.536, 3.439}, k8, Align::Right).format =
            "##,#0.00";
        subC.body.summary.height = 6.350;
        subC.body.summary.Add<Line>(RectMM{1.436, 0.265, 201.877, 0});
        subC.body.summary.Add<DataField>(&inventory, "TOTAL_GERAL_ATIVO", RectMM{168.275, 0.529, 33.458, 3.440}, k8Bold,
                                         Align::Right).format = "##,#0.00";

        regionLiabilities = &closing.footer.Add<Region>(RectMM{1.323, 12, 201.374, 8});
        regionLiabilities->name = "ppRegion_Passivo";
        // This link decides the position, not the 12 mm top given above. With Fill(2, 2, 2) the
        // region starts 40.619 + 2.141 = 42.760 mm below the body's top.
        regionLiabilities->PlaceBelow(*regionAssets, 2.141);
        auto& subB = regionLiabilities->Add<SubReport>(RectMM{0, 0, 201.374, 8}, &liabilities);
        subB.body.title.height = 7.408;
        subB.body.title.Add<Label>("PASSIVO", RectMM{2.381, 1.245, 13.759, 3.968}, k9Bold);
        subB.body.detail.height = 3.704;
        subB.body.detail.Add<DataField>(&liabilities, "DESCRICAO", RectMM{2.315, 0, 110.237, 3.439}, k8);
        subB.body.detail.Add<DataField>(&liabilities, "CONTA", RectMM{2.251, 0, 11.534, 3.440}, k8, Align::Right);
        subB.body.detail.Add<DataField>(&liabilities, "DESCRICAO_CONTA", RectMM{14.811, 0, 97.681, 3.440}, k8);
        subB.body.detail.Add<DataField>(&liabilities, "VALOR", RectMM{168.275, 0, 33.602, 3.440}, k8, Align::Right).format =
            "##,#0.00";
        subB.body.summary.height = 14.288;
        subB.body.summary.Add<Line>(RectMM{2.049, 0.143, 199.685, 0});
        subB.body.summary.Add<DataField>(&liabilities, "TOTAL_PASSIVO", RectMM{168.275, 0.528, 33.602, 3.440}, k8Bold,
                                         Align::Right).format = "##,#0.00";
        subB.body.summary.Add<Label>("PREJUÍZO ACUMULADO NO PERÍODO", RectMM{2.381, 7.144, 56.713, 3.704}, k8Bold);
        subB.body.summary.Add<DataField>(&liabilities, "PREJUIZO_ACUMULADO", RectMM{168.275, 7.025, 33.602, 3.440}, k8Bold,
                                         Align::Right).format = "##,#0.00";
        subB.body.summary.Add<Label>("Diferença de Balanço", RectMM{2.381, 10.583, 30.163, 3.705}, k8Bold);
        subB.body.summary.Add<DataField>(&liabilities, "DIFERENCA_BALANCO", RectMM{168.275, 10.643, 33.602, 3.440}, k8Bold,
                                         Align::Right).format = "##,#0.00";
    }

    // Values go in by position, in the column order of the pipeline declarations. Assets and
    // inventory get a heading row first, so account i sits on row i; liabilities have none, so
    // account i sits on row i - 1. The row lookups in the last test rely on this shift.
    void Fill(int bankAccounts, int inventoryAccounts, int liabilityAccounts)
    {
        assets.AddRow({"CONTAS A RECEBER", Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), 1500.25});
        for (int i = 1; i <= bankAccounts; ++i)
            assets.AddRow({Variant::Null(), "CC-" + std::to_string(i), "Conta " + std::to_string(i), Variant(i),
                           "Banco " + std::to_string(i), Variant(i * 1000.0)});
        // The grand total is repeated on each inventory row, so the summary band reads 9999.5
        // whichever row is current when it prints.
        inventory.AddRow({Variant::Null(), "ESTOQUE", Variant::Null(), 300.0, 9999.5});
        for (int i = 1; i <= inventoryAccounts; ++i)
            inventory.AddRow({Variant(i), Variant::Null(), "Estoque " + std::to_string(i), Variant(i * 10.0), 9999.5});
        // Amounts are negative to cover the minus sign, and the three closing figures differ from
        // one another so that each can be found by its text alone.
        for (int i = 1; i <= liabilityAccounts; ++i)
            liabilities.AddRow({Variant::Null(), Variant(i), "Fornecedor " + std::to_string(i), Variant(-i * 5.0), -1234.5,
                                -3.0, 42.0});
    }
};

// Top margin plus page header height: the body starts 47.890 mm down the sheet.
const double kBodyTop = 6.35 + 41.540;
// Letter is 279.4 mm high; less the bottom margin and the page footer the body ends at 268.552 mm,
// which leaves 220.662 mm for rows on each page.
const double kBodyBottom = 279.4 - 6.35 - 4.498;

// A page index counted from zero and a pointer into that page's operations. The pointer is
// borrowed, so the page list must outlive it; -1 and null mean the text was not found.
struct Found {
    int page = -1;
    const DrawOp* op = nullptr;
};

// Searches pages in order and stops at the first hit, so a text that occurs on several pages, such
// as the header's title, is reported on the earliest one.
Found Locate(const PageList& pages, const QString& text)
{
    for (int i = 0; i < pages.Count(); ++i)
        if (const DrawOp* op = pages.At(i).FindText(text))
            return Found{i, op};
    return {};
}

} // namespace

TEST(BalanceSheetLayout, SectionsFollowOneAnotherOnOnePage)
{
    BalanceSheet b;
    b.Fill(2, 2, 2);
    auto pages = b.report.GeneratePages();
    // Everything ends well above the body's bottom with these counts, so the sums below need no
    // page break: the liabilities summary starts at 105.466 mm.
    ASSERT_EQ(pages->Count(), 1);
    const Page& p = pages->At(0);

    // Left margin plus the region's offset, 7.673 mm. Elements are placed relative to their
    // container, so the offsets of all enclosing containers have to be added.
    const double left = 6.35 + 1.323;
    const DrawOp* ativo = p.FindText("ATIVO");
    ASSERT_NE(ativo, nullptr);
    EXPECT_NEAR(ativo->Top(), kBodyTop + 1.245, 1e-4);
    EXPECT_NEAR(ativo->Left(), left + 2.117, 1e-4);

    // Assets rows under the title, one detail height apart; money and bank code formatted.
    const double firstRow = kBodyTop + 7.409;
    EXPECT_NEAR(p.FindText("CONTAS A RECEBER")->Top(), firstRow, 1e-4);
    EXPECT_NEAR(p.FindText("Conta 2")->Top(), firstRow + 2 * 3.818, 1e-4);
    EXPECT_NE(p.FindText("001"), nullptr);
    const DrawOp* money = p.FindText("1.500,25");
    ASSERT_NE(money, nullptr);
    EXPECT_NEAR(money->Left(), left + 168.275, 1e-4);
    // Right-aligned: the text ends at the frame's right edge.
    EXPECT_NEAR(money->TextX() + pages->Resources().TextWidthMm(money->res, "1.500,25"),
                left + 168.275 + 33.602, 1e-3);

    // Inventory rows 5.020 below the top of the assets summary band.
    const double summaryTop = firstRow + 3 * 3.818;
    // The 5.020 is the region's top within the band, 4.210, plus the subreport's top within the
    // region, 0.810.
    const double invTop = summaryTop + 5.020;
    const DrawOp* estoque = p.FindText("ESTOQUE");
    ASSERT_NE(estoque, nullptr);
    EXPECT_NEAR(estoque->Top(), invTop, 1e-4);
    // Four nested offsets and the field's own: 7.673 + 0.617 + 0.230 + 1.523 = 10.043 mm.
    EXPECT_NEAR(estoque->Left(), left + 0.617 + 0.230 + 1.523, 1e-4);
    EXPECT_NEAR(p.FindText("Estoque 2")->Top(), invTop + 2 * 3.440, 1e-4);
    const double invSummary = invTop + 3 * 3.440;
    const DrawOp* total = p.FindText("9.999,50");
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(total->Top(), invSummary + 0.529, 1e-4);
    EXPECT_EQ(pages->Resources().Spec(total->res).bold, true);

    // The assets region ends with the inventory summary (the assets summary band's own
    // bottom gap of 0.066 below its region); the liabilities follow 2.141 below.
    const double assetsEnd = invSummary + 6.350 + (10.848 - (4.210 + 6.572));
    const DrawOp* passivo = p.FindText("PASSIVO");
    ASSERT_NE(passivo, nullptr);
    EXPECT_NEAR(passivo->Top(), assetsEnd + 2.141 + 1.245, 1e-4);
    // The title band's full height counts here, whereas the heading inside it was checked at its
    // own offset of 1.245.
    const double liabRows = assetsEnd + 2.141 + 7.408;
    EXPECT_NEAR(p.FindText("Fornecedor 2")->Top(), liabRows + 3.704, 1e-4);
    const double liabSummary = liabRows + 2 * 3.704;
    EXPECT_NEAR(p.FindText("-1.234,50")->Top(), liabSummary + 0.528, 1e-4);
    EXPECT_NEAR(p.FindText("-3,00")->Top(), liabSummary + 7.025, 1e-4);
    EXPECT_NEAR(p.FindText("Diferença de Balanço")->Top(), liabSummary + 10.583, 1e-4);
    EXPECT_NEAR(p.FindText("42,00")->Top(), liabSummary + 10.643, 1e-4);

    // Header box and check box drawn; the master's empty detail printed nothing.
    EXPECT_EQ(p.OpsOf(OpKind::CheckBox).size(), 1u);
    ASSERT_EQ(p.OpsOf(OpKind::Rect).size(), 1u);
    EXPECT_EQ(p.OpsOf(OpKind::Rect)[0]->color, qRgb(201, 201, 201));
    EXPECT_FALSE(p.OpsOf(OpKind::Rect)[0]->Has(DrawOp::Outline));
}

TEST(BalanceSheetLayout, ManyBankAccountsPushInventoryAndLiabilitiesToLaterPages)
{
    BalanceSheet b;
    // The assets alone need 121 rows of 3.818 mm, about 462 mm, which is more than two page
    // bodies, so the sections after them start on the third page at the earliest.
    b.Fill(120, 30, 40);
    auto pages = b.report.GeneratePages();
    ASSERT_GE(pages->Count(), 3);

    for (int i = 0; i < pages->Count(); ++i) {
        const Page& p = pages->At(i);
        EXPECT_NE(p.FindText("Balanço Patrimonial"), nullptr) << "page " << i + 1;
        EXPECT_NE(p.FindText("Página:"), nullptr) << "page " << i + 1;
        // Rows can hold bare account numbers with the same digits, so this relies on FindText
        // returning the footer's number; the check of its top fails if it is another one.
        const DrawOp* no = p.FindText(QString::number(i + 1));
        ASSERT_NE(no, nullptr);
        EXPECT_NEAR(no->Top(), kBodyBottom + 0.529, 1e-4);
        for (const DrawOp* op : p.OpsOf(OpKind::Text)) {
            // Keeps texts that start inside the body. Header and footer texts lie outside these
            // bounds, and the small tolerance keeps rounding from moving a text across them.
            if (op->Top() >= kBodyTop - 1e-6 && op->Top() < kBodyBottom - 1e-6) {
                EXPECT_LE(op->Top() + op->Height(), kBodyBottom + 1e-4) << p.Text(*op).toStdString();
            }
        }
    }
    // The bank accounts continue on page 2 right under the header.
    const Found cont = Locate(*pages, "Conta 120");
    // Page indexes start at zero, so this asks for the second sheet or later, and it also fails
    // when the text is missing.
    ASSERT_GT(cont.page, 0);
    // The first account on the second sheet is searched for instead of being written down. By the
    // heights, (220.662 - 7.409) / 3.818 leaves room for 55 whole rows on the first sheet, heading
    // included.
    int firstOnPage2 = -1;
    for (int i = 1; i <= 120; ++i)
        if (Locate(*pages, QString("Conta %1").arg(i)).page == 1) {
            firstOnPage2 = i;
            break;
        }
    // Fails for -1, when no account reached the second sheet, and for 1, when none stayed on the
    // first.
    ASSERT_GT(firstOnPage2, 1);
    // A row at the very top of the body also shows that the ATIVO title band is not repeated on
    // the continuation page, as it would push the row down by 7.409.
    EXPECT_NEAR(Locate(*pages, QString("Conta %1").arg(firstOnPage2)).op->Top(), kBodyTop, 1e-4);

    // Order: assets, then inventory, then the liabilities.
    const Found last = Locate(*pages, "Conta 120");
    const Found est = Locate(*pages, "ESTOQUE");
    const Found passivo = Locate(*pages, "PASSIVO");
    const Found diff = Locate(*pages, "Diferença de Balanço");
    // The comparison below dereferences both operations, so a missing text has to end the test
    // here.
    ASSERT_TRUE(last.op && est.op && passivo.op && diff.op);
    // Page first, then height on the page; tops on different pages cannot be compared directly.
    auto before = [](const Found& a, const Found& b) {
        return a.page < b.page || (a.page == b.page && a.op->Top() < b.op->Top());
    };
    EXPECT_TRUE(before(last, est));
    EXPECT_TRUE(before(est, passivo));
    EXPECT_TRUE(before(passivo, diff));
    // The closing line must be on the last sheet, so no extra page follows the content.
    EXPECT_EQ(diff.page, pages->Count() - 1);
    // The liabilities start 2.141 below the end of the assets region, on whatever page it ended.
    const Found total = Locate(*pages, "9.999,50");
    ASSERT_TRUE(total.op);
    // Works back from the printed total: minus its 0.529 offset gives the top of the inventory
    // summary, then that band's height and the 0.066 left under the nested region lead to the end.
    const double assetsEnd = total.op->Top() - 0.529 + 6.350 + (10.848 - (4.210 + 6.572));
    if (assetsEnd + 2.141 < kBodyBottom) {
        EXPECT_EQ(passivo.page, total.page);
        EXPECT_NEAR(passivo.op->Top(), assetsEnd + 2.141 + 1.245, 1e-4);
    } else {
        EXPECT_EQ(passivo.page, total.page + 1);
    }
    // Every row printed exactly once.
    int rows = 0;
    for (int i = 0; i < pages->Count(); ++i)
        for (const QString& t : pages->At(i).Texts())
            rows += t.startsWith("Fornecedor ") ? 1 : 0;
    EXPECT_EQ(rows, 40);
}

TEST(BalanceSheetLayout, LiabilitiesFollowTheAssetsEndOnTheNextPage)
{
    // The counts cover both branches. With 40 accounts the assets end at 237.033 mm and the title
    // fits below; with 47 they end at 263.759 and it does not; with 60 and 75 they run onto the
    // second page and end there with room to spare.
    for (int banks : {40, 47, 60, 75}) {
        BalanceSheet b;
        b.Fill(banks, 3, 2);
        auto pages = b.report.GeneratePages();
        const Found total = Locate(*pages, "9.999,50");
        const Found passivo = Locate(*pages, "PASSIVO");
        ASSERT_TRUE(total.op && passivo.op) << banks;
        const double assetsEnd = total.op->Top() - 0.529 + 6.350 + (10.848 - (4.210 + 6.572));
        // The gap alone is not enough: the whole 7.408 title band has to fit as well. For 47
        // accounts the sum is 273.308, past the body's bottom at 268.552.
        if (assetsEnd + 2.141 + 7.408 <= kBodyBottom) {
            EXPECT_EQ(passivo.page, total.page) << banks;
            EXPECT_NEAR(passivo.op->Top(), assetsEnd + 2.141 + 1.245, 1e-4) << banks;
        } else {
            EXPECT_EQ(passivo.page, total.page + 1) << banks;
            // Moved to a new page, the region starts at the top of the body and the 2.141 gap is
            // dropped.
            EXPECT_NEAR(passivo.op->Top(), kBodyTop + 1.245, 1e-4) << banks;
        }
    }
}

TEST(BalanceSheetLayout, NoAssetsRowGivesOneBlankPage)
{
    BalanceSheet b;
    // The inventory has a row while the master has none, which shows that a nested pipeline's data
    // does not bring out the closing group by itself.
    b.inventory.AddRow({Variant::Null(), "ESTOQUE", Variant::Null(), 300.0, 9999.5});
    auto pages = b.report.GeneratePages();
    ASSERT_EQ(pages->Count(), 1);
    // Blank means no operations at all: the page header and footer are not drawn either.
    EXPECT_TRUE(pages->At(0).Ops().empty());
}

TEST(BalanceSheetLayout, BeforePrintFillsHeaderValuesWithTheirTextWidth)
{
    BalanceSheet b;
    b.Fill(1, 1, 1);
    // GeneratePages runs this handler before laying out, so values set here appear on the pages
    // and count towards the automatic width.
    b.report.BeforePrint = [](Report& r) {
        r.ElementByName<Label>("ppEmpresaLocal").SetText("(1) Matriz Ltda");
        r.ElementByName<CheckBox>("myCheckBoxSaldoZero").checked = true;
    };
    auto pages = b.report.GeneratePages();
    const DrawOp* local = pages->At(0).FindText("(1) Matriz Ltda");
    ASSERT_NE(local, nullptr);
    EXPECT_NEAR(local->Left(), 6.35 + 31.329, 1e-4);
    EXPECT_NEAR(local->Width(), pages->Resources().TextWidthMm(local->res, "(1) Matriz Ltda"), 1e-4);
    EXPECT_FALSE(local->Has(DrawOp::Clip));
    EXPECT_TRUE(pages->At(0).OpsOf(OpKind::CheckBox)[0]->Has(DrawOp::Checked));
    // An unknown name throws instead of giving back some default element, so a misspelt name shows
    // at once.
    EXPECT_THROW(b.report.ElementByName<Label>("noSuchLabel"), korva::EInvalidOperation);
}

// A click on a drawn line finds the row it was printed from: every row of the
// three pipelines where its texts are, nested and across pages; headings,
// totals and the page's frame find none.
TEST(BalanceSheetLayout, EachLineLeadsBackToItsRow)
{
    BalanceSheet b;
    b.Fill(120, 30, 40);
    auto pages = b.report.GeneratePages();
    ASSERT_GE(pages->Count(), 3);
    // Looks up the row mark at the middle of the drawn text, as a click there would. A place
    // without a mark gives a null pipeline and row -1.
    auto rowAt = [&](const QString& text) -> std::pair<const DataPipeline*, int> {
        const Found f = Locate(*pages, text);
        // A text that was not drawn must not pass for one without a row, so it returns a pointer
        // that equals neither null nor a pipeline. It is compared and never dereferenced.
        if (!f.op)
            return {reinterpret_cast<const DataPipeline*>(1), -1};
        const RowMark* m = pages->At(f.page).RowMarkAt(f.op->Left() + f.op->Width() / 2, f.op->Top() + f.op->Height() / 2);
        return m ? std::pair{m->pipeline, m->row} : std::pair<const DataPipeline*, int>{nullptr, -1};
    };
    using Row = std::pair<const DataPipeline*, int>;
    EXPECT_EQ(rowAt("CONTAS A RECEBER"), Row(&b.assets, 0));
    EXPECT_EQ(rowAt("1.500,25"), Row(&b.assets, 0));
    for (int i : {1, 57, 120})
        EXPECT_EQ(rowAt(QString("Conta %1").arg(i)), Row(&b.assets, i)) << i;
    EXPECT_EQ(rowAt("ESTOQUE"), Row(&b.inventory, 0));
    for (int i : {1, 30})
        EXPECT_EQ(rowAt(QString("Estoque %1").arg(i)), Row(&b.inventory, i)) << i;
    // Liabilities have no heading row, so account 1 is row 0 and account 40 is row 39.
    for (int i : {1, 40})
        EXPECT_EQ(rowAt(QString("Fornecedor %1").arg(i)), Row(&b.liabilities, i - 1)) << i;
    // The total and the closing figures' labels stand in summary bands, which belong to no single
    // row even where the value was read from one.
    for (const char* none : {"ATIVO", "PASSIVO", "9.999,50", "PREJUÍZO ACUMULADO NO PERÍODO", "Diferença de Balanço",
                             "Balanço Patrimonial", "Página:"})
        EXPECT_EQ(rowAt(none), Row(nullptr, -1)) << none;
    // Beside the line, on the sheet's margin, is no row.
    const Found conta = Locate(*pages, "Conta 1");
    // 1 mm from the sheet's edge is inside the 6.35 mm left margin, so the height matches the row
    // but the horizontal position does not.
    EXPECT_EQ(pages->At(conta.page).RowMarkAt(1.0, conta.op->Top() + 1), nullptr);
}
