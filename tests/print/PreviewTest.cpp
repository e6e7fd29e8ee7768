// The preview window, shown for real (offscreen) over a five-page report built
// in memory, driven with keys and clicks from inside its modal loop.
#include "framework/print/NumEdit.h"
#include "framework/print/TF_Preview.h"
#include "platform/core/Exception.h"
#include "platform/report/DataField.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PageViewer.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestServices.h"
#include "platform/ui/ToolButton.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace korva;
using korva::print::TF_Preview;
using Zoom = korva::report::PageViewer::ZoomSetting;

namespace {

class PreviewWindow : public ::testing::Test {
protected:
    PreviewWindow()
    {
        for (int i = 1; i <= 260; ++i)
            rows.AddRow({"Linha " + std::to_string(i)});
        report.body.pipeline = &rows;
        report.body.detail.height = 5;
        report.body.detail.Add<report::DataField>(&rows, "NAME", report::RectMM{0, 0, 50, 4});
        report.BeforePrint = [this](report::Report&) {
            ++generations;
            if (failNextGeneration) {
                failNextGeneration = false;
                throw korva::Exception("gerador falhou");
            }
        };
        app.OnException = [this](QObject*, const korva::Exception& e) { handled.push_back(e.Message()); };
        preview.AfterConstruction();
    }

    void TearDown() override
    {
        // Nothing went to the default error box behind the test's back.
        EXPECT_TRUE(svc.messages->shown.empty());
    }

    // Shows the preview and runs the body once the window is up with the focus
    // in its page field; the window is closed afterwards in any case, so a
    // failing check never leaves the test hanging in the modal loop.
    void run(const std::function<void()>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, &preview, [&] {
            ran = true;
            const bool active = QTest::qWaitForWindowActive(&preview);
            // The offscreen platform keeps a hidden window as its focus window,
            // so showing it again does not tell the widgets it is active.
            if (active && QApplication::activeWindow() != &preview)
                QApplication::setActiveWindow(&preview);
            if (!active)
                ADD_FAILURE() << "the preview never became active";
            else if (!QTest::qWaitFor([&] { return preview.NumEdit1->hasFocus(); }))
                ADD_FAILURE() << "the page field never got the focus";
            else
                body();
            if (preview.InModalLoop() && preview.GetModalResult() == ui::mrNone)
                preview.SetModalResult(ui::mrAbort);
        });
        preview.Execute(report);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(preview.isVisible());
    }

    // A key as the user presses it: it goes to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : static_cast<QWidget*>(&preview), static_cast<Qt::Key>(key), mods);
    }

    // Picks a zoom entry as the user does from the list.
    void pickZoom(const QString& text)
    {
        ui::ComboBox* combo = preview.ComboBoxZoom;
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    int page() const { return preview.ppViewer1->AbsolutePageNo(); }
    QScrollBar* vertical() const { return preview.ppViewer1->VerticalBar(); }

    ui::Application app;
    test::TestServices svc;
    report::MemoryPipeline rows{{"NAME"}};
    report::Report report;
    int generations = 0;
    bool failNextGeneration = false;
    std::vector<std::string> handled;
    TF_Preview preview;
};

} // namespace

TEST_F(PreviewWindow, OpensMaximisedAtPageWidthOnTheFirstPage)
{
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
    EXPECT_EQ(preview.L_Status->Caption(), QStringLiteral("..."));
    EXPECT_EQ(preview.NumEdit1->Value(), 1.0);
    EXPECT_EQ(preview.ComboBoxZoom->Items(),
              QStringList({"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                           "100%", "150%"}));
    EXPECT_EQ(preview.NumEdit1->Decimals(), 0);
    EXPECT_EQ(preview.NumEdit1->toolTip(), QStringLiteral("Ir para a página ..."));
    EXPECT_EQ(preview.B_Sair->Caption(), QStringLiteral("&Sair"));
    EXPECT_EQ(preview.B_Imprime->Hint(), QStringLiteral("Imprimir o relatório"));
    const struct {
        const char* caption;
        QKeySequence shortCut;
    } entries[] = {
        {"Imprime", QKeySequence(Qt::CTRL | Qt::Key_P)}, {"Exportar", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"-", QKeySequence()},
        {"Ir para página ...", QKeySequence(Qt::CTRL | Qt::Key_G)}, {"Zoom", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"-", QKeySequence()}, {"Sair", QKeySequence(Qt::Key_Escape)},
    };
    ASSERT_EQ(preview.PopupMenu1->Items().size(), std::size(entries));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        EXPECT_EQ(preview.PopupMenu1->Items()[i]->Caption(), QString::fromUtf8(entries[i].caption));
        EXPECT_EQ(preview.PopupMenu1->Items()[i]->ShortCut(), entries[i].shortCut);
    }
    EXPECT_EQ(preview.GetPopupMenu(), preview.PopupMenu1);
    // Exporting is offered only by a report window that has a workbook.
    EXPECT_FALSE(preview.Exportar1->Visible());
    EXPECT_TRUE(preview.B_Exportar->isHidden());
    run([&] {
        EXPECT_TRUE(preview.isMaximized());
        EXPECT_EQ(preview.ComboBoxZoom->Text(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(preview.ppViewer1->GetZoomSetting(), Zoom::PageWidth);
        EXPECT_EQ(generations, 1);
        EXPECT_EQ(preview.ppViewer1->PageCount(), 5);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(preview.NumEdit1->Value(), 1.0);
        EXPECT_EQ(preview.L_Status->Caption(), QStringLiteral("Página 1 de 5"));
        // The window's 8-point font: the zoom list shows its longest entry whole.
        EXPECT_EQ(preview.font().pointSize(), 8);
        EXPECT_LE(preview.ComboBoxZoom->sizeHint().width(), preview.ComboBoxZoom->width());
    });
}

TEST_F(PreviewWindow, CtrlGThenAPageNumberAndEnterShowsThatPageAndKeepsTheFocus)
{
    run([&] {
        press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(preview.ComboBoxZoom->hasFocus());
        press(Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(preview.NumEdit1->hasFocus());
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("3"));
        press(Qt::Key_Return);
        EXPECT_EQ(page(), 3);
        EXPECT_EQ(preview.NumEdit1->Value(), 3.0);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        EXPECT_EQ(preview.L_Status->Caption(), QStringLiteral("Página 3 de 5"));
        // Past the last page: the viewer stays on the last one and the field follows it.
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("9"));
        press(Qt::Key_Enter);
        EXPECT_EQ(page(), 5);
        EXPECT_EQ(preview.NumEdit1->Value(), 5.0);
    });
    // The field's Enter is still the field's: it refuses it with a beep.
    EXPECT_EQ(svc.beeper->count, 2);
}

// A click on the page leaves the keyboard with the page field: End, Page Down
// and Ctrl+End go on paging, and nothing jumps to a stale number.
TEST_F(PreviewWindow, AClickOnThePageKeepsTheKeysInThePageField)
{
    run([&] {
        QWidget* sheet = preview.ppViewer1->viewport();
        QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, sheet->rect().center());
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        press(Qt::Key_End);
        ASSERT_GT(vertical()->maximum(), 0);
        EXPECT_EQ(vertical()->value(), vertical()->maximum());
        press(Qt::Key_PageDown);
        EXPECT_EQ(page(), 2);
        EXPECT_EQ(vertical()->value(), 0);
        QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, sheet->rect().center());
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(page(), 5);
        EXPECT_EQ(preview.NumEdit1->Value(), 5.0);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
    });
}

// On the last page, a number past the end leaves the last page shown, and the
// field says so instead of the number typed.
TEST_F(PreviewWindow, ThePageFieldAlwaysShowsThePageOnScreen)
{
    run([&] {
        press(Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(page(), 5);
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("9"));
        press(Qt::Key_Return);
        EXPECT_EQ(page(), 5);
        EXPECT_EQ(preview.NumEdit1->Value(), 5.0);
        // Leaving the field after typing goes to the typed page, and shows it.
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("0"));
        press(Qt::Key_Tab);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(preview.NumEdit1->Value(), 1.0);
    });
}

TEST_F(PreviewWindow, PageDownAtTheFootShowsTheNextPageFromItsTopAndPageUpAtTheTopThePreviousFromItsFoot)
{
    run([&] {
        QScrollBar* v = vertical();
        ASSERT_GT(v->maximum(), 0) << "the page must be taller than the window at page width";
        const int bottom = v->maximum();
        press(Qt::Key_PageDown);
        EXPECT_EQ(v->value(), 10 * v->singleStep());
        EXPECT_EQ(page(), 1);
        press(Qt::Key_End);
        EXPECT_EQ(v->value(), bottom);
        EXPECT_EQ(page(), 1);
        press(Qt::Key_PageDown);
        EXPECT_EQ(page(), 2);
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(preview.NumEdit1->Value(), 2.0);
        press(Qt::Key_Down);
        EXPECT_EQ(v->value(), v->singleStep());
        press(Qt::Key_PageUp);
        EXPECT_EQ(v->value(), 0); // kept within the range
        EXPECT_EQ(page(), 2);
        press(Qt::Key_PageUp);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(v->value(), bottom);
        press(Qt::Key_Up);
        EXPECT_EQ(v->value(), bottom - v->singleStep());
        press(Qt::Key_Home);
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(page(), 1);
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(page(), 5);
        press(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(page(), 1);
        // Ctrl with another modifier is a plain Home: the page stays.
        press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(v->value(), bottom);
        // Sideways at 150%, where the sheet is wider than the window.
        pickZoom(QStringLiteral("150%"));
        QScrollBar* h = preview.ppViewer1->HorizontalBar();
        ASSERT_GT(h->maximum(), 0);
        h->setValue(0);
        press(Qt::Key_Right);
        EXPECT_EQ(h->value(), h->singleStep());
        press(Qt::Key_Left);
        EXPECT_EQ(h->value(), 0);
    });
}

TEST_F(PreviewWindow, PageButtonsMoveTheViewerAndTheFieldFollows)
{
    run([&] {
        const struct {
            korva::ui::SpeedButton* button;
            int page;
        } steps[] = {
            {preview.SpeedButton5, 2}, {preview.SpeedButton6, 5}, {preview.SpeedButton5, 5},
            {preview.SpeedButton4, 4}, {preview.SpeedButton3, 1}, {preview.SpeedButton4, 1},
        };
        for (const auto& s : steps) {
            QTest::mouseClick(s.button, Qt::LeftButton);
            EXPECT_EQ(page(), s.page) << s.button->objectName().toStdString();
            EXPECT_EQ(preview.NumEdit1->Value(), double(s.page));
        }
        EXPECT_TRUE(preview.NumEdit1->hasFocus()); // the page buttons take no focus
    });
}

TEST_F(PreviewWindow, ZoomListSetsTheViewerAndHandsTheFocusToThePageField)
{
    run([&] {
        const struct {
            const char* entry;
            Zoom setting;
            int percent; // for percentage zooms
        } cases[] = {
            {"Página Inteira", Zoom::WholePage, 0}, {"Tamanho Normal", Zoom::Percentage, 100},
            {"10%", Zoom::Percentage, 10},          {"25%", Zoom::Percentage, 25},
            {"50%", Zoom::Percentage, 50},          {"75%", Zoom::Percentage, 75},
            {"100%", Zoom::Percentage, 100},        {"150%", Zoom::Percentage, 150},
            {"Largura da Página", Zoom::PageWidth, 0},
        };
        for (const auto& c : cases) {
            press(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_TRUE(preview.ComboBoxZoom->hasFocus());
            pickZoom(QString::fromUtf8(c.entry));
            EXPECT_EQ(preview.ppViewer1->GetZoomSetting(), c.setting) << c.entry;
            if (c.setting == Zoom::Percentage) {
                EXPECT_EQ(preview.ppViewer1->ZoomPercentage(), c.percent) << c.entry;
            }
            EXPECT_TRUE(preview.NumEdit1->hasFocus()) << c.entry;
        }
        // "Tamanho Normal" and "100%" are the same zoom.
        pickZoom(QStringLiteral("Tamanho Normal"));
        const double normal = preview.ppViewer1->PixelsPerMm();
        const int normalRange = vertical()->maximum();
        pickZoom(QStringLiteral("Largura da Página"));
        pickZoom(QStringLiteral("100%"));
        EXPECT_DOUBLE_EQ(preview.ppViewer1->PixelsPerMm(), normal);
        EXPECT_EQ(vertical()->maximum(), normalRange);
        // An entry the table does not know changes nothing but the focus.
        preview.ComboBoxZoom->addItem(QStringLiteral("200%"));
        preview.ComboBoxZoom->setFocus();
        pickZoom(QStringLiteral("200%"));
        EXPECT_DOUBLE_EQ(preview.ppViewer1->PixelsPerMm(), normal);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
    });
}

TEST_F(PreviewWindow, EscClosesItFromAnyControl)
{
    const std::function<QWidget*()> controls[] = {
        [&] { return static_cast<QWidget*>(preview.NumEdit1); },
        [&] { return static_cast<QWidget*>(preview.ComboBoxZoom); },
        [&] { return static_cast<QWidget*>(preview.ppViewer1); },
    };
    for (const auto& control : controls) {
        QWidget* w = control();
        run([&] {
            w->setFocus();
            ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
            press(Qt::Key_Escape);
            EXPECT_EQ(preview.GetModalResult(), ui::mrCancel) << w->objectName().toStdString();
        });
    }
}

TEST_F(PreviewWindow, ShowingItAgainGeneratesThePagesAgainAtTheNextFocusOfThePageField)
{
    run([&] {
        EXPECT_EQ(generations, 1);
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(generations, 1); // once per showing
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("4"));
        press(Qt::Key_Return);
        EXPECT_EQ(page(), 4);
    });
    run([&] {
        EXPECT_EQ(generations, 2);
        EXPECT_EQ(page(), 1); // fresh pages start at the first
        EXPECT_EQ(preview.ComboBoxZoom->Text(), QStringLiteral("Largura da Página"));
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(generations, 2);
    });
}

TEST_F(PreviewWindow, AFailingGenerationReachesTheHandlerAndThePreviewStaysOpen)
{
    failNextGeneration = true;
    run([&] {
        EXPECT_EQ(handled, std::vector<std::string>{"gerador falhou"});
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(preview.ppViewer1->PageCount(), 0);
        // The next focus of the page field tries again.
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(generations, 2);
        EXPECT_EQ(preview.ppViewer1->PageCount(), 5);
        EXPECT_EQ(page(), 1);
    });
}

TEST_F(PreviewWindow, PrintButtonAndCtrlPPrintThroughThePrintDialog)
{
    svc.printDialog->answers = {false, false};
    run([&] {
        QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
        press(Qt::Key_P, Qt::ControlModifier);
    });
    ASSERT_EQ(svc.printDialog->calls.size(), 2u);
    EXPECT_TRUE(svc.printDialog->calls[0].pageRangeEnabled);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.pdf"));
    svc.printDialog->pdfPath = path;
    run([&] { QTest::mouseClick(preview.B_Imprime, Qt::LeftButton); });
    EXPECT_EQ(svc.printDialog->calls.size(), 3u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

// "Exportar" saves what the preview shows through the save dialog: the pages
// as PDF, or the report window's workbook, by the type chosen (the extension
// of the path the dialog gives); then the success box. Cancelled: nothing.
TEST_F(PreviewWindow, ExportSavesThePagesAsPdfOrTheWindowsWorkbook)
{
    std::vector<QString> workbooks;
    preview.OfferExport([&](const QString& path) { workbooks.push_back(path); }, QStringLiteral("Relatório"));
    EXPECT_TRUE(preview.Exportar1->Visible());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("paginas.pdf"));
    const QString xlsx = dir.filePath(QStringLiteral("planilha.xlsx"));
    svc.saveDialog->answers = {std::nullopt, pdf, xlsx};
    run([&] {
        EXPECT_TRUE(preview.B_Exportar->isVisible());
        EXPECT_EQ(preview.B_Exportar->Caption(), QStringLiteral("E&xportar"));
        QTest::mouseClick(preview.B_Exportar, Qt::LeftButton); // cancelled
        EXPECT_TRUE(svc.messages->shown.empty());
        QTest::mouseClick(preview.B_Exportar, Qt::LeftButton);
        press(Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(preview.isVisible());
    });
    ASSERT_EQ(svc.saveDialog->calls.size(), 3u);
    const ui::SaveDialogOptions& o = svc.saveDialog->calls[0];
    EXPECT_EQ(o.filter, QStringLiteral("Planilha do Excel (*.xlsx);;Documento PDF (*.pdf)"));
    EXPECT_EQ(o.defaultExtension, QStringLiteral("xlsx"));
    EXPECT_TRUE(o.confirmOverwrite);
    EXPECT_TRUE(o.fileName.endsWith(QStringLiteral("/Relatório"))) << o.fileName.toStdString();
    EXPECT_EQ(workbooks, std::vector<QString>{xlsx});
    const QString text = test::PdfText(pdf);
    EXPECT_EQ(text.count(QChar('\f')), 5) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Linha 260")));
    EXPECT_EQ(generations, 1) << "the PDF is the pages shown, not a new run";
    ASSERT_EQ(svc.messages->shown.size(), 2u);
    for (const auto& m : svc.messages->shown)
        EXPECT_EQ(m.text, QStringLiteral("Relatório exportado com sucesso"));
    svc.messages->shown.clear();

    // A workbook that cannot be written reaches the handler; no success box.
    preview.OfferExport([](const QString&) { throw korva::Exception("Não foi possível gravar"); }, QStringLiteral("R"));
    svc.saveDialog->answers = {xlsx};
    run([&] { QTest::mouseClick(preview.B_Exportar, Qt::LeftButton); });
    EXPECT_EQ(handled, std::vector<std::string>{"Não foi possível gravar"});
    EXPECT_TRUE(svc.messages->shown.empty());
}

