// The printed balance sheet over the fixture's figures: the pages the engine
// generates and the PDF read back as text.
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/report/CheckBox.h"
#include "platform/report/Label.h"
#include "platform/report/PageList.h"
#include "platform/report/Region.h"
#include "platform/report/ReportImage.h"
#include "tests/balanco_layout/BalancoFixture.h"

#include <QFileInfo>
#include <cmath>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace korva;
using namespace korva::report;
using korva::balanco::BalancoCabecalho;
using korva::balanco::TBalancoLayout;
using korva::balanco::TBalancoQueries;

namespace {

// Millimetres, like the other positions here. Layout offsets are relative to the printable area,
// while the drawn operations are measured from the paper's edge, so the expected values add this
// margin.
constexpr double kMargin = 6.35;
// 6.35 + 41.540 = 47.890: the body begins where the page header ends.
constexpr double kBodyTop = kMargin + 41.540;
// Counted up from the bottom of the 279.4 sheet: less the margin and the footer's height this
// gives 268.552.
constexpr double kFooterTop = 279.4 - kMargin - 4.498;

class BalancoLayoutTest : public test::BalancoFixture {
protected:
    QTemporaryDir dir;
    TBalancoQueries queries;
    // Declared after queries because it is built on a reference to them; members are destroyed in
    // reverse order, so the layout goes first.
    TBalancoLayout layout{queries};

    BalancoLayoutTest()
    {
        // Fixes the issue time in the page footer, which can then be compared as "15/07/2024
        // 09:05".
        SetClockForTesting([] { return EncodeDateTime(2024, 7, 15, 9, 5, 0); });
    }
    // The clock is set through a free function and would outlast this object, so an empty function
    // takes the fixed time away before the next test.
    ~BalancoLayoutTest() override { SetClockForTesting({}); }

    // Opens the queries afresh, then lets the engine build the pages in memory. The flag is
    // captured by value because the header callback is still in place after this returns, when
    // WritePdf prints.
    std::shared_ptr<PageList> Generate(bool ocultar)
    {
        Open(queries, ocultar);
        layout.Cabecalho = [ocultar] { return Header(ocultar); };
        return layout.ppReport.GeneratePages();
    }
    // Prints with the queries and the header that the last Generate left in place, so call that
    // first. The device and file name stay set on the report afterwards.
    QString WritePdf(const QString& name = "balanco.pdf")
    {
        const QString path = dir.filePath(name);
        layout.ppReport.deviceType = "PDFFile";
        layout.ppReport.outputFileName = path.toStdString();
        layout.ppReport.Print();
        return path;
    }
    // The footer prints the user name in capitals, whatever the case of the login.
    QString User() const { return QString::fromStdString(UpperCase(fx.user)); }
};

// Where a text lies in the report: page and top.
struct At {
    // Zero-based; -1 means the text was not found. Such a position sorts before any found one, so
    // a comparison proves something only when its left side is known to exist.
    int page = -1;
    double top = 0;
    bool operator<(const At& o) const { return page < o.page || (page == o.page && top < o.top); }
};

// Searches the pages in order and returns the first hit, so a text that repeats on later pages
// gives its earliest place.
At Find(const PageList& pages, const QString& text)
{
    for (int i = 0; i < pages.Count(); ++i)
        if (const DrawOp* op = pages.At(i).FindText(text))
            return At{i, op->Top()};
    return {};
}

// A text of the page footer at its left (within the printable area).
const DrawOp* FooterText(const Page& p, const QString& text, double left)
{
    // Text alone would not do: "1" is both the page number and the warehouse in the header. The
    // position settles it, with a top of 268.552 + 0.529 = 269.081.
    for (const DrawOp* op : p.OpsOf(OpKind::Text))
        if (p.Text(*op) == text && std::abs(op->Top() - (kFooterTop + 0.529)) < 1e-4 &&
            std::abs(op->Left() - (kMargin + left)) < 1e-4)
            return op;
    return nullptr;
}

// The pattern is searched anywhere in the text, and \s+ also matches line breaks, so column gaps
// may vary. Dots and parentheses that are meant literally have to be escaped.
void ExpectLine(const QString& pdfText, const QString& pattern)
{
    EXPECT_TRUE(pdfText.contains(QRegularExpression(pattern))) << "no line matching: " << pattern.toStdString()
                                                               << "\n" << pdfText.toStdString();
}

} // namespace

// Checks the same run twice: first the drawn operations, with positions and fonts, then the words
// read back from the PDF.
TEST_F(BalancoLayoutTest, FixtureFiguresOnThePageAndInThePdf)
{
    auto pages = Generate(false);
    ASSERT_EQ(pages->Count(), 1);
    const Page& p = pages->At(0);
    const PageResources& res = pages->Resources();

    // Header values start where the captions end and take their text's width.
    const DrawOp* empresa = p.FindText("( 01) Matriz Comércio Ltda");
    ASSERT_NE(empresa, nullptr);
    EXPECT_NEAR(empresa->Left(), kMargin + 31.329, 1e-4);
    EXPECT_NEAR(empresa->Top(), kMargin + 26.228, 1e-4);
    EXPECT_NEAR(empresa->Width(), res.TextWidthMm(empresa->res, p.Text(*empresa)), 1e-4);
    EXPECT_TRUE(res.Spec(empresa->res).italic);
    for (const char* text : {" <Todas>", "01/01/2024 a 30/06/2024", "30/06/2024", "1", "CTB004", "Ocultar Contas com Saldo Zero"})
        EXPECT_NE(p.FindText(QString::fromUtf8(text)), nullptr) << text;
    const DrawOp* title = p.FindText("Balanço Patrimonial");
    ASSERT_NE(title, nullptr);
    // Start of the drawn text plus its measured width is its right edge, here 6.35 + 202.659 =
    // 209.009. This tests the alignment itself, not just the box around the text.
    EXPECT_NEAR(title->TextX() + res.TextWidthMm(title->res, p.Text(*title)), kMargin + 202.659, 1e-3);
    EXPECT_DOUBLE_EQ(res.Spec(title->res).sizePt, 14);

    // Money right-aligned in its column; the bank code with three digits.
    const DrawOp* garantida = p.FindText("-300,00");
    ASSERT_NE(garantida, nullptr);
    // The three offsets add up to 203.200, the whole printable width, so the amounts end exactly
    // at the right margin, 209.55 from the paper's edge.
    EXPECT_NEAR(garantida->TextX() + res.TextWidthMm(garantida->res, "-300,00"), kMargin + 1.323 + 168.275 + 33.602, 1e-3);
    EXPECT_NE(p.FindText("001"), nullptr);
    EXPECT_NE(p.FindText("1234-5"), nullptr);

    const DrawOp* total = p.FindText("1.256,24");
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(res.Spec(total->res).bold);
    EXPECT_NE(FooterText(p, User(), 77.788), nullptr);
    EXPECT_NE(FooterText(p, "15/07/2024 09:05", 141.745), nullptr);
    EXPECT_NE(FooterText(p, "1", 199.250), nullptr);
    // The publisher's caption keeps its whole text.
    const DrawOp* publisher = FooterText(p, "Korva - Sistemas Corporativos", 2.646);
    ASSERT_NE(publisher, nullptr);
    EXPECT_FALSE(publisher->Has(DrawOp::Clip));

    const QString pdf = WritePdf();
    EXPECT_EQ(test::PdfPages(pdf), 1);
    const QString text = test::PdfText(pdf);
    ExpectLine(text, "Balanço Patrimonial");
    ExpectLine(text, "Empresa Local:\\s+<Todas>");
    ExpectLine(text, "Empresa:\\s+\\( 01\\) Matriz Comércio Ltda");
    ExpectLine(text, "Período:\\s+01/01/2024 a 30/06/2024");
    ExpectLine(text, "Data Base:\\s+30/06/2024");
    ExpectLine(text, "Almoxarifado:\\s+1\\s+Ocultar Contas com Saldo Zero\\s+CTB004");
    ExpectLine(text, "ATIVO");
    ExpectLine(text, "CONTAS A RECEBER\\s+500,00");
    ExpectLine(text, "999\\s+Conta Garantida\\s+001\\s+Banco do Brasil\\s+-300,00");
    ExpectLine(text, "1234-5\\s+Conta Movimento\\s+341\\s+Itaú Unibanco\\s+850,00");
    ExpectLine(text, "ESTOQUE\\s+86,24");
    ExpectLine(text, "1\\.1\\.01\\s*Clientes Diversos\\s+120,00");
    // The line breaks on both sides require the total to stand alone on its line, without a
    // caption. The liabilities total below is matched in the same way.
    ExpectLine(text, "\\n\\s+1\\.256,24\\s*\\n");
    ExpectLine(text, "PASSIVO");
    ExpectLine(text, "CONTAS A PAGAR\\s+1\\.500,00");
    ExpectLine(text, "2\\.1\\.01\\s*Fornecedores Nacionais\\s+300,00");
    ExpectLine(text, "\\n\\s+1\\.800,00\\s*\\n");
    // 1.256,244996 - 1.800,00 = -543,755004, which rounds to -543,76. The difference in the next
    // line is the same amount with its sign turned.
    ExpectLine(text, "PREJUÍZO ACUMULADO NO PERÍODO\\s+-543,76");
    ExpectLine(text, "Diferença de Balanço\\s+543,76");
    // The user name is escaped because it comes from the fixture and may hold characters with a
    // meaning in a pattern.
    ExpectLine(text, "Korva - Sistemas Corporativos\\s+" + QRegularExpression::escape(User()) +
                         "\\s+Emissão:\\s+15/07/2024 09:05\\s+Página:\\s+1");

    // The sections in their order: assets rows, inventory, assets total, liabilities.
    const QStringList order = {"ATIVO", "CONTAS A RECEBER", "Conta Garantida", "Conta Movimento", "ESTOQUE",
                               "Clientes Diversos", "1.256,24", "PASSIVO", "CONTAS A PAGAR", "Fornecedores Nacionais",
                               "1.800,00", "PREJUÍZO", "Diferença de Balanço", "Página:"};
    qsizetype from = 0;
    for (const QString& s : order) {
        // Each search starts at the previous hit, so a text that occurs only earlier counts as
        // missing. After a miss the start stays where it was and the remaining texts are still
        // checked.
        const qsizetype at = text.indexOf(s, from);
        EXPECT_GE(at, 0) << s.toStdString() << " missing or out of order";
        if (at >= 0)
            from = at;
    }
}

// A caption wider than its box shows its whole text; an account code wider
// than its right-aligned column keeps its last, distinguishing digits.
TEST_F(BalancoLayoutTest, CaptionsShowWholeAndLongCodesKeepTheirEnd)
{
    fx.Exec("update korva_fis.conta_contabil set conta = '1.1.01.001.0042' where codigo_conta_contabil = 1");
    auto pages = Generate(false);
    const Page& p = pages->At(0);
    const PageResources& res = pages->Resources();

    const DrawOp* ctb = p.FindText("CTB004");
    ASSERT_NE(ctb, nullptr);
    const double ctbWidth = res.TextWidthMm(ctb->res, "CTB004");
    EXPECT_GT(ctbWidth, 12.435); // wider than the box the layout gives it
    EXPECT_FALSE(ctb->Has(DrawOp::Clip));
    EXPECT_NEAR(ctb->Left(), kMargin + 189.402, 1e-4);
    // The left edge stays at its layout position and the width grows with the text, so the caption
    // extends to the right.
    EXPECT_GE(ctb->Width(), ctbWidth - 1e-6);

    const DrawOp* code = p.FindText("1.1.01.001.0042");
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->Has(DrawOp::Clip));
    const double right = code->Left() + code->Width();
    EXPECT_NEAR(code->Width(), 11.534, 1e-4);
    // The text ends at the right edge of its 11.534 column. Being wider than that, it has to begin
    // left of the box, where the clip cuts it.
    EXPECT_NEAR(code->TextX() + res.TextWidthMm(code->res, "1.1.01.001.0042"), right, 1e-4);
    EXPECT_LT(code->TextX(), code->Left()); // the cut falls on the first digits
}

TEST_F(BalancoLayoutTest, ManyBankAccountsPushTheLiabilitiesToTheNextPage)
{
    // Keys start at 101, clear of the fixture's accounts 1 and 2. Names are padded to three digits
    // ("Conta 007"), so that their order as text is also their order as numbers.
    for (int i = 1; i <= 150; ++i)
        BankAccount(100 + i, 1, std::to_string(5000 + i), "", QString("Conta %1").arg(i, 3, 10, QChar('0')).toStdString(),
                    i);
    auto pages = Generate(false);
    ASSERT_GE(pages->Count(), 2);
    for (int i = 0; i < pages->Count(); ++i) {
        // Page header and footer must repeat in full on each page, and the page number counts from
        // 1 while the index counts from 0.
        const Page& p = pages->At(i);
        EXPECT_NE(p.FindText("Balanço Patrimonial"), nullptr) << "page " << i + 1;
        EXPECT_NE(p.FindText("( 01) Matriz Comércio Ltda"), nullptr) << "page " << i + 1;
        EXPECT_NE(p.FindText(User()), nullptr) << "page " << i + 1;
        EXPECT_NE(FooterText(p, QString::number(i + 1), 199.250), nullptr) << "page " << i + 1;
    }
    const At lastAccount = Find(*pages, "Conta 150");
    const At estoque = Find(*pages, "ESTOQUE");
    const At passivo = Find(*pages, "PASSIVO");
    const At diferenca = Find(*pages, "Diferença de Balanço");
    // Needed before the comparisons: a missing account would have page -1 and sort before
    // everything. It also proves that the rows ran past the first page.
    ASSERT_GE(lastAccount.page, 1);
    EXPECT_TRUE(lastAccount < estoque);
    EXPECT_TRUE(estoque < passivo);
    EXPECT_TRUE(passivo < diferenca);
    EXPECT_EQ(diferenca.page, pages->Count() - 1);
    // Continued rows start right under the repeated header.
    int firstOnPage2 = 0;
    // Looks for the lowest-numbered account on the second page, which has index 1, and stops at
    // the first hit.
    for (int i = 1; i <= 150 && !firstOnPage2; ++i)
        if (Find(*pages, QString("Conta %1").arg(i, 3, 10, QChar('0'))).page == 1)
            firstOnPage2 = i;
    // 0 would mean that no account reached the second page, and 1 that the added accounts moved
    // there as a whole instead of being split.
    ASSERT_GT(firstOnPage2, 1);
    EXPECT_NEAR(Find(*pages, QString("Conta %1").arg(firstOnPage2, 3, 10, QChar('0'))).top, kBodyTop, 1e-4);

    const QString pdf = WritePdf();
    EXPECT_EQ(test::PdfPages(pdf), pages->Count());
    // A form feed separates the pages in the text; empty parts are dropped so that one after the
    // last page does not count as a page.
    const QStringList pdfPages = test::PdfText(pdf).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pdfPages.size(), pages->Count());
    for (int i = 0; i < pages->Count(); ++i) {
        ExpectLine(pdfPages[i], "Balanço Patrimonial");
        ExpectLine(pdfPages[i], QString("Página:\\s+%1").arg(i + 1));
    }
    EXPECT_FALSE(pdfPages[0].contains("PASSIVO"));
    EXPECT_TRUE(pdfPages[pages->Count() - 1].contains("PASSIVO"));
}

// Stock, the booked receivable and the payables are still in the database. With no row in
// Qr_Relatorio nothing of them is printed, nor the header and footer, yet the report still has one
// page.
TEST_F(BalancoLayoutTest, EverythingHiddenGivesOneBlankPage)
{
    LeaveNothingPositive();
    auto pages = Generate(true);
    EXPECT_TRUE(queries.Qr_Relatorio.IsEmpty());
    ASSERT_EQ(pages->Count(), 1);
    EXPECT_TRUE(pages->At(0).Ops().empty());

    const QString pdf = WritePdf();
    EXPECT_EQ(test::PdfPages(pdf), 1);
    // Trimming removes blanks, line breaks and form feeds, which even an empty page may leave in
    // the text.
    EXPECT_TRUE(test::PdfText(pdf).trimmed().isEmpty());
}

TEST_F(BalancoLayoutTest, CheckBoxTickedOnlyWhenZeroBalancesAreHidden)
{
    struct Case {
        bool ocultar;
        bool garantidaListed;
    };
    // The flag goes off, on and off again on one layout, so a tick left over from the run before
    // would show. The account at -300,00 is the one that disappears: hiding covers overdrawn
    // balances as well as zero.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, true}}) {
        auto pages = Generate(c.ocultar);
        ASSERT_EQ(pages->Count(), 1);
        const auto boxes = pages->At(0).OpsOf(OpKind::CheckBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->Has(DrawOp::Checked), c.ocultar);
        EXPECT_NEAR(boxes[0]->Left(), kMargin + 141.614, 1e-4);
        EXPECT_EQ(pages->At(0).FindText("Conta Garantida") != nullptr, c.garantidaListed);
        EXPECT_EQ(layout.myCheckBoxSaldoZero->checked, c.ocultar);
    }
}

TEST_F(BalancoLayoutTest, LongAccountNameIsCutAtItsColumn)
{
    const std::string longName = "Conta Corrente de Movimentação Geral da Matriz com Nome Muito Longo Para a Coluna";
    fx.Exec("update korva_fin.conta_corrente set nome = :n where sequencial_conta_corrente = 1", {{"N", Variant(longName)}});
    auto pages = Generate(false);
    const DrawOp* op = pages->At(0).FindText(QString::fromStdString(longName));
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->Has(DrawOp::Clip));
    EXPECT_NEAR(op->Width(), 78.846, 1e-4);
    // The operation keeps the whole name, which is why FindText finds it; only the drawing is cut,
    // at the column's 78.846.
    EXPECT_GT(pages->Resources().TextWidthMm(op->res, pages->At(0).Text(*op)), 78.846);
    // Not wrapped: the next account stays one detail line below.
    const DrawOp* garantida = pages->At(0).FindText("Conta Garantida");
    ASSERT_NE(garantida, nullptr);
    // One detail line is 3.818 high. The absolute value leaves open which of the two accounts
    // comes first.
    EXPECT_NEAR(std::abs(op->Top() - garantida->Top()), 3.818, 1e-4);
    // A short name fits and is not clipped.
    EXPECT_FALSE(garantida->Has(DrawOp::Clip));
}

TEST_F(BalancoLayoutTest, LogoIsAskedForOncePerLayout)
{
    SetLogo(Qt::blue);
    int asked = 0;
    // Wraps the real lookup to count its calls; the image itself still comes from the database.
    layout.FonteLogotipo = [&] {
        ++asked;
        return data::LogotipoEmpresa();
    };
    auto first = Generate(false);
    ASSERT_EQ(asked, 1);
    ASSERT_EQ(first->At(0).OpsOf(OpKind::Image).size(), 1u);
    const DrawOp* img = first->At(0).OpsOf(OpKind::Image)[0];
    EXPECT_NEAR(img->Left(), kMargin + 2.646, 1e-4);
    // The logo is 8 by 4 pixels, a ratio of 2 to 1, while the frame is about 2.55 to 1. Both sizes
    // can match only if the proportions are not kept.
    EXPECT_NEAR(img->Width(), 51.858, 1e-4); // stretched to the frame
    EXPECT_NEAR(img->Height(), 20.373, 1e-4);

    // The company loses its logo: the layout keeps the one it has and does not ask again.
    fx.Exec("update korva_fis.empresa set logotipo = null where codigo_empresa = 1");
    auto second = Generate(false);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(second->At(0).OpsOf(OpKind::Image).size(), 1u);
    EXPECT_EQ(layout.ppImage1->image.pixelColor(0, 0), QColor(Qt::blue));
    // The tag is 1 on a layout that has already asked for its logo; the hidden image in the next
    // test stays at 0.
    EXPECT_EQ(layout.ppImage1->tag, 1);

    // A new layout (a new window) asks again and finds none.
    TBalancoLayout other(queries);
    // The queries are still open from the second Generate, so this layout needs only a header of
    // its own.
    other.Cabecalho = [] { return Header(false); };
    EXPECT_TRUE(other.ppReport.GeneratePages()->At(0).OpsOf(OpKind::Image).empty());
}

TEST_F(BalancoLayoutTest, FailingLogoIsSilentAndNotRetried)
{
    int asked = 0;
    // The return type is spelled out because the body only throws: the lambda would otherwise
    // count as returning void and not fit the callback.
    layout.FonteLogotipo = [&]() -> std::unique_ptr<QImage> {
        ++asked;
        throw Exception("image decoder failed");
    };
    // The exception does not reach the caller: the page is generated without an image. The second
    // run must not call the source again, so a failed attempt counts as the one attempt.
    EXPECT_TRUE(Generate(false)->At(0).OpsOf(OpKind::Image).empty());
    EXPECT_TRUE(Generate(false)->At(0).OpsOf(OpKind::Image).empty());
    EXPECT_EQ(asked, 1);

    // A hidden image is not loaded at all, and its tag stays down.
    TBalancoLayout hidden(queries);
    int hiddenAsked = 0;
    hidden.FonteLogotipo = [&] {
        ++hiddenAsked;
        return std::unique_ptr<QImage>();
    };
    // Has to be set before the pages are generated, since that is when the logo would be loaded.
    hidden.ppImage1->visible = false;
    hidden.ppReport.GeneratePages();
    EXPECT_EQ(hiddenAsked, 0);
    EXPECT_EQ(hidden.ppImage1->tag, 0);
}

TEST_F(BalancoLayoutTest, HeaderAndUserRefreshedAtEveryPrint)
{
    auto first = Generate(false);
    EXPECT_NE(first->At(0).FindText("30/06/2024"), nullptr);
    layout.Cabecalho = [] {
        return BalancoCabecalho{"( 04) Loja Centro", "( 02) Filial Norte", "02/01/2024 a 03/01/2024", "04/01/2024",
                                "7,8", true};
    };
    // Generates directly, without Open, so the rows are unchanged and only the callback differs.
    // New texts on the page show that the header is asked for again at each run.
    auto second = layout.ppReport.GeneratePages();
    for (const char* t : {"( 04) Loja Centro", "( 02) Filial Norte", "02/01/2024 a 03/01/2024", "04/01/2024", "7,8"})
        EXPECT_NE(second->At(0).FindText(QString::fromUtf8(t)), nullptr) << t;
    EXPECT_EQ(second->At(0).FindText(" <Todas>"), nullptr);
    // The queries were opened with the flag off, so the tick follows the header's value and not
    // the parameters of the rows.
    EXPECT_TRUE(second->At(0).OpsOf(OpKind::CheckBox)[0]->Has(DrawOp::Checked));
}

TEST_F(BalancoLayoutTest, ServerErrorOnTheUserNameEndsThePrintWithoutAFile)
{
    if (test::OnPostgres())
        GTEST_SKIP() << "a fault of every statement is a test aid of the embedded server only";
    Open(queries, false);
    layout.Cabecalho = [] { return Header(false); };
    // The rows are already read; only the before-print step still asks the server.
    queries.Qr_Relatorio.RecordCount();
    queries.Qr_Estoque.RecordCount();
    queries.Qr_Passivo.RecordCount();
    // Set only now, because "*" makes each further statement fail, including any that Open or the
    // row counts above would send.
    fx.SetFault("*", "ORA-03113: end-of-file on communication channel");
    const QString path = dir.filePath("nao.pdf");
    layout.ppReport.deviceType = "PDFFile";
    layout.ppReport.outputFileName = path.toStdString();
    // Unlike a failing logo, a database error here must reach the caller and end the print.
    EXPECT_THROW(layout.ppReport.Print(), EDatabaseError);
    // Cleared before the remaining steps, so that the fixture's own clean-up does not run into the
    // fault.
    fx.ClearFault();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(BalancoLayoutTest, ReportSetUp)
{
    const PageSetup& s = layout.ppReport.setup;
    EXPECT_DOUBLE_EQ(s.PageWidth(), 215.9);
    EXPECT_DOUBLE_EQ(s.PageHeight(), 279.4);
    // 215.9 less a margin of 6.35 on both sides is 203.2, the full width on US Letter paper.
    EXPECT_DOUBLE_EQ(s.PrintableWidth(), 203.2);
    EXPECT_EQ(s.documentName, "Report");
    // kBodyTop and kFooterTop repeat this height and the next one; a change in the layout has to
    // be made there too.
    EXPECT_DOUBLE_EQ(layout.ppReport.pageHeader.height, 41.540);
    EXPECT_DOUBLE_EQ(layout.ppReport.pageFooter.height, 4.498);
    EXPECT_DOUBLE_EQ(layout.ppReport.body.detail.height, 0);
    ASSERT_EQ(layout.ppReport.body.groups.size(), 1u);
    EXPECT_FALSE(layout.ppReport.body.groups[0]->CanBreak());
    for (const char* name : {"ppImage1", "ppEmpresaLocal", "ppEmpresa", "ppPeriodo", "ppDataBase", "ppAlmoxarifado",
                             "myCheckBoxSaldoZero", "ppNomeUsuario", "ppRegion_Ativos", "ppSubReport_Ativos",
                             "ppRegion_Estoque", "ppSubReport_Estoque", "ppRegion_Passivo", "ppSubReport_Passivo"})
        EXPECT_NE(layout.ppReport.FindByName(name), nullptr) << name;
    // The liabilities are placed relative to the assets region, 2.141 below it, so they move down
    // as the assets grow. The cast gives both sides of the comparison the same pointer type.
    EXPECT_EQ(layout.ppRegion_Passivo->placedBelow, static_cast<const Element*>(layout.ppRegion_Ativos));
    EXPECT_DOUBLE_EQ(layout.ppRegion_Passivo->gapBelow, 2.141);
}
