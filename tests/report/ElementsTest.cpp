// What single elements put on the page: formatted values, cut fields,
// labels that take their text's width or grow to it, growing text blocks, hidden elements,
// group breaks.
#include "platform/core/FormatSettings.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/ReportImage.h"
#include "platform/report/SystemValue.h"
#include "platform/report/TextBlock.h"
#include "tests/support/TestImages.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::report;

namespace {

const FontSpec k8{"Arial", 8};

// One detail band over the given values in field V, formatted with `format`.
std::shared_ptr<PageList> OneField(std::vector<Variant> values, const std::string& format, double width = 40,
                                   Align align = Align::Left)
{
    MemoryPipeline rows({"V"});
    for (auto& v : values)
        rows.AddRow({v});
    Report r;
    r.body.pipeline = &rows;
    r.body.detail.height = 4;
    r.body.detail.Add<DataField>(&rows, "V", RectMM{10, 0, width, 4}, k8, align).format = format;
    return r.GeneratePages();
}

} // namespace

TEST(ReportElements, DataFieldFormatsWithRegionalSeparators)
{
    struct Case {
        Variant value;
        std::string format;
        std::string expected;
    };
    const Case cases[] = {
        {1234.5, "##,#0.00", "1.234,50"},
        {-3, "##,#0.00", "-3,00"},
        {1234567.891, "##,#0.00", "1.234.567,89"},
        {0.0, "##,#0.00", "0,00"},
        {Variant::FromCurrency(Currency::FromDouble(-1234.5)), "##,#0.00", "-1.234,50"},
        {1, "#000", "001"},
        {Variant::FromSmallInt(237), "#000", "237"},
        {Variant(EncodeDateTime(2024, 3, 5, 14, 7, 0)), "dd/mm/yyyy hh:nn", "05/03/2024 14:07"},
        {Variant(EncodeDate(2024, 1, 31)), "", "31/01/2024"},
        {"plain text", "##,#0.00", "plain text"},
    };
    for (const Case& c : cases) {
        auto pages = OneField({c.value}, c.format);
        ASSERT_EQ(pages->Count(), 1);
        EXPECT_EQ(pages->At(0).Texts(), QStringList{QString::fromStdString(c.expected)}) << c.expected;
    }
    // A null value prints nothing at all.
    EXPECT_TRUE(OneField({Variant::Null()}, "##,#0.00")->At(0).Texts().isEmpty());
}

TEST(ReportElements, FieldsAreCutAtTheirWidthNotWrapped)
{
    const std::string longName = "FORNECEDOR DE MATERIAIS DE CONSTRUCAO E ACABAMENTO LTDA";
    auto pages = OneField({longName, "Curto"}, "", 30);
    const Page& p = pages->At(0);
    const DrawOp* cut = p.FindText(QString::fromStdString(longName));
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->Has(DrawOp::Clip));
    EXPECT_NEAR(cut->Width(), 30, 1e-4);
    EXPECT_GT(pages->Resources().TextWidthMm(cut->res, p.Text(*cut)), 30);
    const DrawOp* fits = p.FindText("Curto");
    ASSERT_NE(fits, nullptr);
    EXPECT_FALSE(fits->Has(DrawOp::Clip));
    // Both rows keep one band height apart: the long one did not grow its band.
    EXPECT_NEAR(fits->Top() - cut->Top(), 4, 1e-4);
}

// An overflowing field stands where its alignment puts it and the frame
// cuts the rest: a right-aligned code or amount keeps its last digits.
TEST(ReportElements, OverflowIsCutOnTheSideAwayFromTheAlignment)
{
    const QString text = QStringLiteral("2.4.03.00.0017");
    struct Case {
        Align align;
        double textX; // where the text starts, relative to the frame's left edge
    };
    for (const Case c : {Case{Align::Left, 0}, Case{Align::Right, -1}, Case{Align::Center, -2}}) {
        auto pages = OneField({text.toStdString()}, "", 8, c.align);
        const Page& p = pages->At(0);
        const DrawOp* op = p.FindText(text);
        ASSERT_NE(op, nullptr);
        const double w = pages->Resources().TextWidthMm(op->res, text);
        ASSERT_GT(w, 8);
        EXPECT_TRUE(op->Has(DrawOp::Clip));
        EXPECT_NEAR(op->Width(), 8, 1e-4);
        const double expected = c.textX == 0 ? op->Left() : c.textX == -1 ? op->Left() + 8 - w : op->Left() + (8 - w) / 2;
        EXPECT_NEAR(op->TextX(), expected, 1e-4) << static_cast<int>(c.align);
    }
}

TEST(ReportElements, LabelAlignmentAndAutoWidth)
{
    Report r;
    r.body.detail.height = 40;
    auto& autoLeft = r.body.detail.Add<Label>("Empresa Exemplo S/A", RectMM{31.329, 0, 0, 3.7}, k8);
    autoLeft.autoWidth = true;
    auto& autoRight = r.body.detail.Add<Label>("Direita", RectMM{20, 5, 50, 3.7}, k8, Align::Right);
    autoRight.autoWidth = true;
    r.body.detail.Add<Label>("Centro", RectMM{20, 10, 50, 3.7}, k8, Align::Center);
    r.body.detail.Add<Label>("Fixa", RectMM{20, 15, 50, 3.7}, k8, Align::Right);
    auto& hidden = r.body.detail.Add<Label>("Oculta", RectMM{20, 20, 50, 3.7}, k8);
    hidden.visible = false;
    // Captions wider than their frames grow from the edge their alignment keeps.
    r.body.detail.Add<Label>("CTB004 e mais texto", RectMM{10, 25, 5, 3.7}, k8);
    r.body.detail.Add<Label>("Direita e mais texto", RectMM{10, 30, 5, 3.7}, k8, Align::Right);
    auto pages = r.GeneratePages();
    const Page& p = pages->At(0);
    const PageResources& res = pages->Resources();
    const double x0 = r.setup.marginLeft;

    const DrawOp* a = p.FindText("Empresa Exemplo S/A");
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->Left(), x0 + 31.329, 1e-4);
    EXPECT_NEAR(a->Width(), res.TextWidthMm(a->res, p.Text(*a)), 1e-4);
    EXPECT_GT(a->Width(), 20);

    const DrawOp* b = p.FindText("Direita");
    EXPECT_NEAR(b->Left() + b->Width(), x0 + 70, 1e-4);
    EXPECT_NEAR(b->Width(), res.TextWidthMm(b->res, p.Text(*b)), 1e-4);

    const DrawOp* c = p.FindText("Centro");
    EXPECT_NEAR(c->TextX() + res.TextWidthMm(c->res, "Centro") / 2, x0 + 45, 1e-4);
    EXPECT_NEAR(c->Width(), 50, 1e-4);

    const DrawOp* d = p.FindText("Fixa");
    EXPECT_NEAR(d->TextX() + res.TextWidthMm(d->res, "Fixa"), x0 + 70, 1e-4);

    EXPECT_EQ(p.FindText("Oculta"), nullptr);

    const DrawOp* wide = p.FindText("CTB004 e mais texto");
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(wide->Has(DrawOp::Clip));
    EXPECT_NEAR(wide->Left(), x0 + 10, 1e-4);
    EXPECT_NEAR(wide->Width(), res.TextWidthMm(wide->res, p.Text(*wide)), 1e-4);
    const DrawOp* wideRight = p.FindText("Direita e mais texto");
    ASSERT_NE(wideRight, nullptr);
    EXPECT_FALSE(wideRight->Has(DrawOp::Clip));
    EXPECT_NEAR(wideRight->Left() + wideRight->Width(), x0 + 15, 1e-4);
}

TEST(ReportElements, TextBlockWrapsAtWordsKeepsEmptyLinesAndGrowsItsBand)
{
    const QString text = QStringLiteral(
        "Lancamento contabil sem conta de contrapartida definida para o historico informado no documento.\n"
        "\n"
        "Verifique o cadastro de eventos contabeis e a parametrizacao da empresa antes de reprocessar.");
    MemoryPipeline rows({"ERRO", "DOC"});
    rows.AddRow({text.toStdString(), "A-1"});
    rows.AddRow({"curto", "A-2"});
    Report r;
    r.body.pipeline = &rows;
    r.body.detail.height = 3.704;
    r.body.detail.Add<DataField>(&rows, "DOC", RectMM{0, 0, 20, 3.704}, k8);
    r.body.detail.Add<TextBlock>(&rows, "ERRO", RectMM{107.950, 0, 85.461, 3.704}, k8);
    auto pages = r.GeneratePages();
    const Page& p = pages->At(0);
    const PageResources& res = pages->Resources();

    std::vector<const DrawOp*> lines;
    for (const DrawOp* op : p.OpsOf(OpKind::Text))
        if (op->Left() > 100 && p.Text(*op) != "curto")
            lines.push_back(op);
    ASSERT_GE(lines.size(), 4u);
    const double lh = res.LineHeightMm(lines[0]->res);
    QString rebuilt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(res.TextWidthMm(lines[i]->res, p.Text(*lines[i])), 85.461 + 1e-6);
        EXPECT_FALSE(p.Text(*lines[i]).startsWith(' '));
        if (i > 0) {
            EXPECT_GT(lines[i]->Top(), lines[i - 1]->Top());
        }
        rebuilt += (rebuilt.isEmpty() ? "" : " ") + p.Text(*lines[i]);
    }
    // Words are whole: the lines joined give the paragraphs back.
    QString flat = text;
    flat.replace("\n\n", " ");
    EXPECT_EQ(rebuilt, flat);
    // The empty line stays: a gap of two line heights between the paragraphs.
    const auto secondPara = std::find_if(lines.begin(), lines.end(), [&p](const DrawOp* op) { return p.Text(*op).startsWith("Verifique"); });
    ASSERT_NE(secondPara, lines.end());
    EXPECT_NEAR((*secondPara)->Top() - (*(secondPara - 1))->Top(), 2 * lh, 1e-4);

    const QStringList wrapped = TextBlock::Wrap(res, lines[0]->res, text, 85.461);
    EXPECT_EQ(static_cast<std::size_t>(wrapped.size()), lines.size() + 1);
    // The next row starts below the last line of the grown band.
    const DrawOp* next = p.FindText("A-2");
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->Top(), r.setup.marginTop + wrapped.size() * lh, 1e-4);
    EXPECT_NEAR(p.FindText("curto")->Top(), next->Top(), 1e-4);
}

TEST(ReportElements, GroupFootersShowTheEndingGroupsLastRow)
{
    MemoryPipeline rows({"GRP", "NAME"});
    for (const char* g : {"A", "A", "B", "C", "C", "C"})
        rows.AddRow({g, std::string("item ") + g});
    Report r;
    r.body.pipeline = &rows;
    r.body.detail.height = 4;
    r.body.detail.Add<DataField>(&rows, "NAME", RectMM{5, 0, 30, 4}, k8);
    Group& g = r.body.AddGroup(&rows, "GRP");
    g.header.height = 4;
    g.header.Add<Label>("head", RectMM{0, 0, 10, 4}, k8);
    g.footer.height = 4;
    g.footer.Add<DataField>(&rows, "GRP", RectMM{0, 0, 10, 4}, k8).format = "";
    Group& never = r.body.AddGroup(nullptr, "DATA_SAIDA");
    never.footer.height = 4;
    never.footer.Add<Label>("closing", RectMM{0, 0, 20, 4}, k8);
    auto pages = r.GeneratePages();
    EXPECT_EQ(pages->At(0).Texts(),
              (QStringList{"head", "item A", "item A", "closing", "A", "head", "item B", "closing", "B", "head",
                           "item C", "item C", "item C", "closing", "C"}));
}

TEST(ReportElements, ImagesStretchOrKeepProportionsCentred)
{
    const QByteArray png = korva::test::PngImage(200, 100, Qt::red);

    Report r;
    r.body.detail.height = 40;
    auto& stretched = r.body.detail.Add<ReportImage>(RectMM{0, 0, 50, 20}, ReportImage::Fit::Stretch);
    ASSERT_TRUE(stretched.LoadFromBytes(png));
    auto& prop = r.body.detail.Add<ReportImage>(RectMM{60, 0, 40, 40}, ReportImage::Fit::Proportional);
    ASSERT_TRUE(prop.LoadFromBytes(png));
    auto& broken = r.body.detail.Add<ReportImage>(RectMM{110, 0, 40, 40});
    EXPECT_FALSE(broken.LoadFromBytes(QByteArray("not a picture")));
    auto pages = r.GeneratePages();
    const auto images = pages->At(0).OpsOf(OpKind::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_NEAR(images[0]->Width(), 50, 1e-4);
    EXPECT_NEAR(images[0]->Height(), 20, 1e-4);
    EXPECT_NEAR(images[1]->Width(), 40, 1e-4);
    EXPECT_NEAR(images[1]->Height(), 20, 1e-4);
    EXPECT_NEAR(images[1]->Top(), r.setup.marginTop + 10, 1e-4);
    // Both elements hold the same picture data, yet each is its own QImage.
    EXPECT_EQ(pages->Resources().Image(images[0]->res).size(), QSize(200, 100));
}

TEST(ReportElements, ATextBlockTallerThanAPageContinuesOnTheNextPages)
{
    QString text;
    for (int i = 1; i <= 150; ++i)
        text += QString("Linha %1 do texto longo\n").arg(i);
    MemoryPipeline rows({"T"});
    rows.AddRow({"primeira"});
    rows.AddRow({text.toStdString()});
    rows.AddRow({"depois"});
    Report r;
    r.pageHeader.height = 10;
    r.pageHeader.Add<Label>("Cabecalho", RectMM{0, 0, 40, 5}, k8);
    r.pageFooter.height = 5;
    r.body.pipeline = &rows;
    r.body.detail.height = 4;
    r.body.detail.Add<TextBlock>(&rows, "T", RectMM{10, 0, 120, 4}, k8);
    auto pages = r.GeneratePages();
    ASSERT_GE(pages->Count(), 2);
    const double bodyTop = r.setup.marginTop + 10;
    const double bodyBottom = r.setup.PageHeight() - r.setup.marginBottom - 5;
    int next = 1;
    for (int i = 0; i < pages->Count(); ++i) {
        const Page& p = pages->At(i);
        EXPECT_NE(p.FindText("Cabecalho"), nullptr);
        for (const DrawOp* op : p.OpsOf(OpKind::Text)) {
            const QString t = p.Text(*op);
            if (!t.startsWith("Linha "))
                continue;
            EXPECT_EQ(t, QString("Linha %1 do texto longo").arg(next));
            EXPECT_GE(op->Top(), bodyTop - 1e-4);
            EXPECT_LE(op->Top() + op->Height(), bodyBottom + 1e-4);
            ++next;
        }
    }
    EXPECT_EQ(next, 151);
    // It starts right under the first row and the next row follows its last line.
    const Page& first = pages->At(0);
    EXPECT_NEAR(first.FindText("Linha 1 do texto longo")->Top(), bodyTop + 4, 1e-4);
    const Page& last = pages->At(pages->Count() - 1);
    const DrawOp* lastLine = last.FindText("Linha 150 do texto longo");
    const DrawOp* after = last.FindText("depois");
    ASSERT_TRUE(lastLine && after);
    EXPECT_NEAR(after->Top(), lastLine->Top() + lastLine->Height(), 1e-4);
}
