// The export window: its layout, the path rules of "&Salvar", the browse
// button, and the worker that lives exactly as long as the window.
#include "framework/print/TF_Print_Form5.h"
#include "framework/print/TF_RelatorioExportar.h"
#include "platform/db/Query.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "tests/support/TestServices.h"
#include "platform/ui/ToolButton.h"
#include "tests/support/RowsDriver.h"
#include "tests/support/WorkbookReader.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace korva;
using print::F_Print_Form5;
using print::F_RelatorioExportar;
using print::TF_RelatorioExportar;

namespace {

// Gives an empty string for a file that cannot be opened, so comparing with the old text also
// fails when the file has vanished.
std::string Read(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Fixture that opens the window directly, not modally, so that a test can click its buttons and
// look at the result. The window holds plain pointers to the query and the report, which therefore
// have to outlive it.
class ExportWindow : public ::testing::Test {
protected:
    // AfterConstruction comes before the query and report are handed over, and both are in place
    // before any click can save. Showing the window matters for the visibility checks, activating
    // it for the focus check.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rows.DefineRows("linhas", {{"CODIGO", db::FieldType::Integer}, {"NOME", db::FieldType::String}},
                        {{Variant(7.0), Variant("Sete")}});
        query.SetSQL({"linhas"});
        query.Open();
        report.pageHeader.height = 20;
        report.pageHeader.Add<report::Label>(QStringLiteral("Relatório exportado"), report::RectMM{10, 5, 80, 6});
        window = new TF_RelatorioExportar(nullptr);
        window->AfterConstruction();
        window->Q_Registro = &query;
        window->ppRelatorio = &report;
        window->Show();
        window->activateWindow();
    }
    // Deletes the window while the query, report and services still exist. If the window is
    // already gone, or SetUp stopped before creating it, the QPointer is null and the delete does
    // nothing.
    void TearDown() override { delete window.data(); }

    // B_Localiza is the button captioned "&Salvar".
    void Save() { window->B_Localiza->Click(); }

    QTemporaryDir dir;
    test::TestServices svc;
    test::RowsDatabase rows;
    db::Query query;
    report::Report report;
    // Becomes null by itself when the window is destroyed, whoever destroys it.
    QPointer<TF_RelatorioExportar> window;
};

TEST_F(ExportWindow, LayoutAndDefaults)
{
    EXPECT_EQ(window->Caption(), "Exportar");
    EXPECT_EQ(window->ClientWidth(), 489);
    EXPECT_EQ(window->ClientHeight(), 168);
    EXPECT_EQ(window->cxComboFormaExportar->Items(), (QStringList{"Excel", "PDF"}));
    // Entry 0 is Excel, so a save without touching the list writes a workbook.
    EXPECT_EQ(window->cxComboFormaExportar->ItemIndex(), 0);
    EXPECT_EQ(window->cxComboFormaExportar->width(), 219);
    EXPECT_EQ(window->caminho->width(), 331);
    EXPECT_TRUE(window->caminho->Text().isEmpty());
    EXPECT_EQ(window->b_arquivo->size(), QSize(20, 22));
    EXPECT_EQ(window->B_Localiza->Caption(), "&Salvar");
    EXPECT_EQ(window->B_Localiza->Hint(), "Salvar");
    EXPECT_EQ(window->B_Sair->Hint(), "Fechar a janela");
    // A control counts as visible only when its window is shown too, so these checks depend on
    // Show in SetUp.
    EXPECT_TRUE(window->B_Sair->isVisible());
    EXPECT_TRUE(window->ToolButton1->isVisible());
    EXPECT_TRUE(window->B_Localiza->isVisible());
    EXPECT_FALSE(window->b_detalhe->isVisible());
    EXPECT_FALSE(window->b_imprime->isVisible());
    EXPECT_FALSE(window->b_grafico->isVisible());
    // Left to right: exit, divider, save.
    EXPECT_LT(window->B_Sair->x(), window->ToolButton1->x());
    EXPECT_LT(window->ToolButton1->x(), window->B_Localiza->x());
    // The worker is a hidden print form created along with the window, and the global
    // F_Print_Form5 points to it.
    ASSERT_TRUE(window->Worker());
    EXPECT_EQ(F_Print_Form5, window->Worker());
    EXPECT_FALSE(window->Worker()->isVisible());
}

TEST_F(ExportWindow, EmptyPathSaysSoAndKeepsTheFocusThere)
{
    // Puts the focus elsewhere first; otherwise finding it on the path field afterwards would
    // prove nothing.
    window->cxComboFormaExportar->setFocus();
    Save();
    ASSERT_EQ(svc.messages->shown.size(), 1u);
    EXPECT_EQ(svc.messages->shown[0].text, "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
    EXPECT_EQ(svc.messages->shown[0].type, ui::MsgDlgType::Information);
    EXPECT_EQ(window->ActiveControl(), window->caminho);
    // The message ends the save: no file appears under some default name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(ExportWindow, ExcelGoesToExactlyThePathWithoutAQuestion)
{
    const QString path = dir.filePath("planilha.xlsx");
    std::ofstream(path.toStdString()) << "antigo";
    window->caminho->SetText(path);
    // Answers the question whether to open the finished workbook, not one about replacing it.
    svc.messages->answers.push_back(ui::mrNo);
    Save();
    // A single box although the file existed: for Excel the window does not ask before replacing.
    ASSERT_EQ(svc.messages->shown.size(), 1u);
    EXPECT_EQ(svc.messages->shown[0].title, ".:: Processo Concluído ::.");
    const auto wb = test::ReadWorkbook(path.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    // Row 1 holds the headers, so row 2, column 2 is the NOME of the only record.
    EXPECT_EQ(wb.sheets[0].at(2, 2)->text, "Sete");
    EXPECT_TRUE(window->isVisible()); // stays open for another save

    // A second save of the same opening: the worker's writer adds a sheet.
    svc.messages->answers.push_back(ui::mrNo);
    Save();
    // The first save gave two sheets, and the same worker adds one: 2 + 1 = 3.
    EXPECT_EQ(test::ReadWorkbook(path.toStdString()).sheets.size(), 3u);
}

TEST_F(ExportWindow, PdfAddsTheExtensionAndAsksBeforeReplacing)
{
    const QString base = dir.filePath("relatorio");
    window->caminho->SetText(base);
    // Entry 1 is PDF.
    window->cxComboFormaExportar->SetItemIndex(1);
    Save();
    ASSERT_EQ(svc.messages->shown.size(), 1u);
    EXPECT_EQ(svc.messages->shown[0].text, "Relatório exportado com sucesso");
    // The path typed as "relatorio" becomes "relatorio.pdf", and nothing is written under the bare
    // name.
    EXPECT_TRUE(QFile::exists(base + ".pdf"));
    EXPECT_FALSE(QFile::exists(base));

    // The old file has the extension while the field still does not, so the question shows that
    // existence is checked on the completed name.
    std::ofstream((base + ".pdf").toStdString()) << "antigo";
    svc.messages->answers.push_back(ui::mrNo);
    Save();
    ASSERT_EQ(svc.messages->shown.size(), 2u);
    EXPECT_EQ(svc.messages->shown[1].text,
              "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
    EXPECT_EQ(Read(base + ".pdf"), "antigo");

    // No entry chosen counts as PDF.
    window->cxComboFormaExportar->SetItemIndex(-1);
    svc.messages->answers.push_back(ui::mrYes);
    Save();
    // Shows that the old text is gone; the success box below tells that it was a finished export.
    EXPECT_NE(Read(base + ".pdf"), "antigo");
    EXPECT_EQ(svc.messages->shown.back().text, "Relatório exportado com sucesso");
}

TEST_F(ExportWindow, BrowseFillsThePathWhateverTheFormat)
{
    window->caminho->SetText("antes");
    // An empty answer stands for a cancelled dialog, which must leave the typed path alone.
    svc.saveDialog->answers.push_back(std::nullopt);
    window->b_arquivo->Click();
    EXPECT_EQ(window->caminho->Text(), "antes");
    ASSERT_EQ(svc.saveDialog->calls.size(), 1u);
    EXPECT_EQ(svc.saveDialog->calls[0].defaultExtension, "xlsx");
    EXPECT_TRUE(svc.saveDialog->calls[0].filter.isEmpty());
    // The dialog itself does not ask about an existing file; for a PDF that question comes on
    // saving.
    EXPECT_FALSE(svc.saveDialog->calls[0].confirmOverwrite);

    window->cxComboFormaExportar->SetItemIndex(1);
    // With PDF chosen the picked name still goes into the field unchanged, .xlsx ending included;
    // browsing does not adapt it to the format.
    svc.saveDialog->answers.push_back(QStringLiteral("/tmp/escolhido.xlsx"));
    window->b_arquivo->Click();
    EXPECT_EQ(window->caminho->Text(), "/tmp/escolhido.xlsx");
}

// exportar_relatorio: a modal window with the caller's query and report, its
// worker gone with it.
TEST(ExportWindowModal, OpensModallyAndReleasesTheWorker)
{
    // Here the window is opened through exportar_relatorio, so the test creates no window itself
    // and has to catch it through the global.
    test::TestServices svc;
    test::RowsDatabase rows;
    rows.DefineRows("linhas", {{"N", db::FieldType::Float}}, {});
    db::Query query;
    query.SetSQL({"linhas"});
    query.Open();
    report::Report report;
    print::TF_Print_Form5 caller;
    caller.AfterConstruction();

    // Both pointers turn null when their objects are destroyed, which is what the checks after the
    // call rely on.
    QPointer<TF_RelatorioExportar> seen;
    QPointer<print::TF_Print_Form5> worker;
    // Stays false if the timer never reaches the open window, so a call that returns without
    // showing one fails the test.
    bool checked = false;
    // The window's creation handles pending events itself: poll until it
    // runs its modal loop, then look and close it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The global can be set before the window is ready; closing it before its modal loop runs
        // would be too early.
        if (!F_RelatorioExportar || !F_RelatorioExportar->InModalLoop())
            return;
        // Stopped first, so that a later tick does not look at a window that is closing.
        poll.stop();
        seen = F_RelatorioExportar;
        worker = seen->Worker();
        // The caller's query, report and column count must have arrived, and the worker must be a
        // form of the window's own rather than the caller.
        checked = seen->isVisible() && seen->Q_Registro == &query && seen->ppRelatorio == &report &&
                  seen->NumeroTotalColunas == 4 && worker && worker != &caller;
        // Ends the modal loop, which lets the blocked call below return.
        seen->Close();
    });
    // Has to be running before the call, since exportar_relatorio does not return until the window
    // is closed.
    poll.start(10);
    caller.exportar_relatorio(&query, &report, 4);
    EXPECT_TRUE(checked);
    // Keeps handling events while it waits, in case the window's deletion is still pending when
    // the call returns.
    QTRY_VERIFY(!seen);
    EXPECT_FALSE(worker);
    // The global must not be left pointing at the destroyed worker.
    EXPECT_EQ(F_Print_Form5, nullptr);
}

// With KORVA_SCREENSHOT set (a PNG path) and a real display, the window as a
// user sees it, frame included.
TEST_F(ExportWindow, Screenshot)
{
    const char* out = std::getenv("KORVA_SCREENSHOT");
    // Without an X display there is no desktop to grab, so the test is skipped rather than failed.
    if (!out || QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "set KORVA_SCREENSHOT and run under X";
    // Fills the field for the picture only; nothing is saved to this path.
    window->caminho->SetText("/home/contador/relatorios/balanco-2024");
    // Gives the window manager time to add the frame and the window time to paint.
    QTest::qWait(800);
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window id 0 means the whole desktop, cut to the frame's rectangle. That brings in the title
    // bar, but also anything lying on top of the window.
    ASSERT_TRUE(screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(out));
}

} // namespace
