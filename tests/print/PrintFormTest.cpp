// The report window base: its layout and translations, the click guard, the
// Enter-key rule, Escape, the printer set-up and the preview it opens.
#include "framework/print/DBGrid.h"
#include "framework/print/TF_Preview.h"
#include "framework/print/TF_Print_Form5.h"
#include "platform/core/Exception.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/LangTranslator.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "tests/support/TestServices.h"
#include "platform/ui/ToolButton.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korva;
using korva::print::DBGrid;
using korva::print::TF_Print_Form5;

namespace {

// A report window as the balance sheet window builds one: its own run handler,
// bound to the print button too, and a few parameter fields under the toolbar.
class TestReportWindow : public TF_Print_Form5 {
public:
    // Makes the controls in the order the Enter test walks them. Qt links widgets into the tab
    // chain as they are created, so Edit1 is followed by Edit2 and Plain1 by Edit3. Creating them
    // in another order, or slipping a focusable control in between, changes where the focus is
    // expected to land.
    TestReportWindow(QObject* owner, ui::LangDispatcher* dispatcher) : TF_Print_Form5(owner, dispatcher)
    {
        SetClientSize(542, 289);
        Edit1 = new ui::Edit(this);
        Edit1->setGeometry(118, 59, 120, 21);
        Edit2 = new ui::Edit(this);
        Edit2->setGeometry(118, 83, 120, 21);
        Memo1 = new ui::Memo(this);
        Memo1->setGeometry(118, 107, 80, 60);
        Grid1 = new DBGrid(this);
        Grid1->setGeometry(250, 59, 200, 100);
        model.setRowCount(2);
        model.setColumnCount(3);
        // Both grids show this one model of 2 rows by 3 columns, but each view keeps its own
        // current cell, so moving in one does not move the other.
        Grid1->setModel(&model);
        Plain1 = new QTableView(this);
        Plain1->setGeometry(250, 170, 200, 60);
        Plain1->setModel(&model);
        Edit3 = new ui::Edit(this);
        Edit3->setGeometry(118, 240, 120, 21);
        // The button passes itself on as the sender, which lets one handler serve two buttons and
        // still tell them apart.
        B_Imprime->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    }

    // The base handler runs first, then the sender is recorded, then the test's action runs. Since
    // the recording comes before the action, a sender is kept even when the action throws. The
    // action is tested before the call because calling an empty std::function throws.
    void B_VisualizaClick(QObject* Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        senders.push_back(Sender);
        if (action)
            action(Sender);
    }

    ui::Edit* Edit1;
    ui::Edit* Edit2;
    ui::Memo* Memo1;
    DBGrid* Grid1;
    QTableView* Plain1;
    ui::Edit* Edit3;
    QStandardItemModel model;
    std::vector<QObject*> senders;
    std::function<void(QObject*)> action;
};

// Holds one report window per test, with the services it runs against. Members are destroyed in
// reverse order, so the window, declared last, goes while the dispatcher, the services and the
// application still exist. Keep it last when adding members.
class ReportWindow : public ::testing::Test {
protected:
    ReportWindow()
    {
        // Installed before the window is made, so an exception handed to the application at any
        // later point ends up in the list, where a test can compare its text.
        app.OnException = [this](QObject*, const korva::Exception& e) { handled.push_back(e.Message()); };
        window.reset(new TestReportWindow(nullptr, &dispatcher));
        window->AfterConstruction();
    }

    void TearDown() override
    {
        // Hidden before the check, so a message box raised by hiding the window would be counted
        // too.
        window->hide();
        EXPECT_TRUE(svc.messages->shown.empty());
    }

    // For tests that check the focus: in Qt a widget's hasFocus() is true only while its window is
    // the active one.
    void showActive()
    {
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A key as the user types it: to whatever has the focus in the window.
    void press(int key)
    {
        // Asks the window, not the application, for its focus widget. With no focused control the
        // key goes to the window itself.
        QWidget* target = window->focusWidget();
        QTest::keyClick(target ? target : static_cast<QWidget*>(window.get()), static_cast<Qt::Key>(key));
    }

    ui::Application app;
    test::TestServices svc;
    ui::LangDispatcher dispatcher;
    std::vector<std::string> handled;
    std::unique_ptr<TestReportWindow> window;
};

} // namespace

TEST_F(ReportWindow, LayoutShowsPreviewPrintAndExitWithTheirHintsOnly)
{
    // The bare base class, because the test window resizes itself to 542 by 289 and would hide the
    // base's own 481 by 199.
    TF_Print_Form5 plain(nullptr, &dispatcher);
    plain.AfterConstruction();
    EXPECT_EQ(plain.objectName(), QStringLiteral("F_Print_Form5"));
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(plain.size(), QSize(481, 199));
    EXPECT_EQ(plain.GetBorderStyle(), ui::BorderStyle::Single);
    // The title bar asks for the system menu only; a window manager that
    // honours the request shows no minimise or maximise button.
    EXPECT_TRUE(plain.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(plain.font().pixelSize(), 11);
    EXPECT_TRUE(plain.KeyPreview());
    EXPECT_EQ(plain.Panel_ToolBar->geometry(), QRect(0, 0, 481, 37));
    const struct {
        ui::ToolButton* button;
        const char* caption;
        const char* hint;
        bool shown;
    } buttons[] = {
        {plain.B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo", true},
        {plain.B_Imprime, "&Imprime", "Imprimir o relatório", true},
        {plain.B_Exportar, "E&xportar", "Exportar", false},
        {plain.B_Envia, "&Envia", "Enviar E-mail", false},
        {plain.B_Sair, "&Sair", "Fechar a janela", true},
    };
    // A child's isVisible() stays false until its window is shown, so without this the three
    // buttons expected on screen would fail the check below.
    plain.Show();
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->Hint(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.button->isVisible(), b.shown) << b.caption;
        EXPECT_EQ(b.button->size(), QSize(65, 26)) << b.caption;
    }
    // The hidden buttons have no action of their own.
    EXPECT_FALSE(plain.B_Exportar->OnClick);
    EXPECT_FALSE(plain.B_Envia->OnClick);
    plain.hide();
}

TEST_F(ReportWindow, TextsFollowTheDispatchersLanguage)
{
    // Language 1 comes last on purpose of the check: its row then tests the way back from a
    // translation, not just texts the window already had.
    const struct {
        int language;
        const char* title;
        const char* visualiza;
        const char* imprime;
        const char* envia;
        const char* sair;
        const char* visualizaHint;
        const char* imprimeHint;
        const char* enviaHint;
        const char* sairHint;
    } languages[] = {
        {2, "Reporte", "&Ver", "&Imprime", "&Envia", "&Salir", "Vea el informe en video", "Imprimir el informe",
         "Enviar correo", "Cierre la ventana"},
        {3, "Report", "&View", "&Print", "&Send", "E&xit", "View the report on video", "Print the report",
         "Send E-mail", "Close the window"},
        {1, "Relatorio", "&Visualiza", "&Imprime", "&Envia", "&Sair", "Exibir o relatório em vídeo",
         "Imprimir o relatório", "Enviar E-mail", "Fechar a janela"},
    };
    for (const auto& l : languages) {
        // The window is neither shown nor rebuilt between rows; the change of language alone must
        // reach its title, captions and hints.
        dispatcher.SetActiveLanguage(l.language);
        SCOPED_TRACE(l.language);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(l.title));
        EXPECT_EQ(window->B_Visualiza->Caption(), QString::fromUtf8(l.visualiza));
        EXPECT_EQ(window->B_Imprime->Caption(), QString::fromUtf8(l.imprime));
        EXPECT_EQ(window->B_Envia->Caption(), QString::fromUtf8(l.envia));
        EXPECT_EQ(window->B_Sair->Caption(), QString::fromUtf8(l.sair));
        EXPECT_EQ(window->B_Visualiza->Hint(), QString::fromUtf8(l.visualizaHint));
        EXPECT_EQ(window->B_Imprime->Hint(), QString::fromUtf8(l.imprimeHint));
        EXPECT_EQ(window->B_Envia->Hint(), QString::fromUtf8(l.enviaHint));
        EXPECT_EQ(window->B_Sair->Hint(), QString::fromUtf8(l.sairHint));
    }
    // A window made while another language is active starts in it.
    dispatcher.SetActiveLanguage(3);
    // AfterConstruction is not called on this one, so the texts checked below must already be in
    // place when the constructor returns.
    TF_Print_Form5 late(nullptr, &dispatcher);
    EXPECT_EQ(late.windowTitle(), QStringLiteral("Report"));
    EXPECT_EQ(late.B_Exportar->Caption(), QStringLiteral("E&xportar")); // no translation of its own
}

TEST_F(ReportWindow, ADerivedWindowGetsThePressedButtonAsSender)
{
    showActive();
    QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
    QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
    // Comparing the whole list checks the order and the number of calls as well: one entry per
    // click, print first.
    EXPECT_EQ(window->senders, (std::vector<QObject*>{window->B_Imprime, window->B_Visualiza}));
}

TEST_F(ReportWindow, ASecondClickWhileACommandRunsIsRefusedSilently)
{
    showActive();
    bool secondDelivered = false;
    int runs = 0;
    bool busyInside = false;
    window->action = [&](QObject*) {
        ++runs;
        busyInside = window->Busy();
        // Should a second run get through, it returns at once instead of nesting another wait, and
        // the count of 2 fails the test.
        if (runs > 1)
            return;
        // A long command that lets messages through: the user clicks print meanwhile.
        QTimer::singleShot(0, window.get(), [&] {
            // click() returns only after the click has been dealt with, so once the flag is set
            // the second command has either run or been refused.
            window->B_Imprime->click();
            secondDelivered = true;
        });
        // Keeps the first command on the stack while messages are handled, which is what lets the
        // timer's click arrive during it. The wait has a time limit, so a click that never comes
        // is a failure and not a hang.
        const bool delivered = QTest::qWaitFor([&] {
            app.ProcessMessages();
            return secondDelivered;
        });
        EXPECT_TRUE(delivered);
    };
    // Gives the window a focused field to take the focus from; otherwise the null ActiveControl()
    // checked further down would prove nothing.
    window->Edit1->setFocus();
    QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(secondDelivered);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(window->Busy());
    EXPECT_TRUE(handled.empty());
    // The focus left the field before the command ran; the window kept it.
    EXPECT_EQ(window->ActiveControl(), nullptr);
    // Once the command has ended, the next click runs.
    QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
}

TEST_F(ReportWindow, AFailingCommandClearsTheGuardAndReachesTheHandlerOnce)
{
    showActive();
    int runs = 0;
    // Throws on the first run only, so the second click shows both that the guard was released and
    // that nothing more reaches the handler.
    window->action = [&](QObject*) {
        if (++runs == 1)
            throw korva::Exception("consulta falhou");
    };
    QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(handled, std::vector<std::string>{"consulta falhou"});
    EXPECT_FALSE(window->Busy());
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(ReportWindow, EnterMovesOnFromFieldsAndGridsButNotFromAMemoOrADatabaseGrid)
{
    showActive();
    // A single-line field: the focus moves on and nothing is typed.
    window->Edit1->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(window->Edit2->hasFocus());
    EXPECT_TRUE(window->Edit1->Text().isEmpty());
    // A memo starts a new line and keeps the focus.
    window->Memo1->setFocus();
    QTest::keyClicks(window->Memo1, QStringLiteral("12"));
    press(Qt::Key_Return);
    QTest::keyClicks(window->Memo1, QStringLiteral("34"));
    EXPECT_TRUE(window->Memo1->hasFocus());
    EXPECT_EQ(window->Memo1->Lines(), QStringList({"12", "34"}));
    // A database grid moves its selected column, from the last back to the first.
    window->Grid1->setFocus();
    // Columns count from 0, so with three of them Return goes from 1 to 2 and Enter wraps from 2
    // to 0. The row stays 0: wrapping does not step down to the next record.
    window->Grid1->SetSelectedIndex(1);
    press(Qt::Key_Return);
    EXPECT_EQ(window->Grid1->SelectedIndex(), 2);
    press(Qt::Key_Enter);
    EXPECT_EQ(window->Grid1->SelectedIndex(), 0);
    EXPECT_TRUE(window->Grid1->hasFocus());
    EXPECT_EQ(window->Grid1->currentIndex().row(), 0);
    // Any other grid is an ordinary control: Enter moves on.
    window->Plain1->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(window->Edit3->hasFocus());
    // A grid marked as a database grid takes part without being a DBGrid.
    window->Plain1->setProperty(korva::print::kDBGridProperty, true);
    window->Plain1->setFocus();
    // Starts in the last column of the second row, so one Return must wrap to column 0 and stay in
    // row 1, which also shows the row is not reset.
    window->Plain1->setCurrentIndex(window->model.index(1, 2));
    press(Qt::Key_Return);
    EXPECT_EQ(window->Plain1->currentIndex(), window->model.index(1, 0));
    EXPECT_TRUE(window->Plain1->hasFocus());
}

TEST_F(ReportWindow, EscapeClosesNothingAndExitCloses)
{
    bool stillOpen = false;
    // Queued before ShowModal, which does not return until the window closes; the steps therefore
    // run inside its modal loop.
    QTimer::singleShot(0, window.get(), [&] {
        if (QTest::qWaitForWindowActive(window.get())) {
            window->Edit1->setFocus();
            press(Qt::Key_Escape);
            window->setFocus();
            press(Qt::Key_Escape);
            // Both conditions are needed, since a modal window may still be visible when a result
            // has already been set to end it.
            stillOpen = window->isVisible() && window->GetModalResult() == ui::mrNone;
            QTest::mouseClick(window->B_Sair, Qt::LeftButton);
        }
        // Ends the loop if the exit button did not, for example when the window never became
        // active. The result is then mrAbort, and the mrCancel check fails instead of the test
        // hanging.
        if (window->InModalLoop() && window->GetModalResult() == ui::mrNone)
            window->SetModalResult(ui::mrAbort);
    });
    EXPECT_EQ(window->ShowModal(), ui::mrCancel);
    EXPECT_TRUE(stillOpen);
}

TEST_F(ReportWindow, PrinterSetUpOffersThePageRange)
{
    svc.printDialog->answers = {false};
    // The handler is called directly, on a window that is never shown.
    window->B_ConfiguraClick(window.get());
    ASSERT_EQ(svc.printDialog->calls.size(), 1u);
    EXPECT_TRUE(svc.printDialog->calls[0].pageRangeEnabled);
}

TEST_F(ReportWindow, PreviewShowsTheReportInAnApplicationWindowAndReleasesIt)
{
    report::Report report;
    report.body.detail.height = 5;
    int generations = 0;
    // Counts the runs of the report; opening the preview must generate it exactly once.
    report.BeforePrint = [&](report::Report&) { ++generations; };
    bool seen = false;
    QTimer::singleShot(0, window.get(), [&] {
        // The pointer is read when the timer fires, inside the call to Preview, because the
        // preview window is made there. If it is still null, nothing is clicked and the flag stays
        // false.
        print::TF_Preview* p = print::F_Preview;
        if (p && QTest::qWaitForWindowActive(p)) {
            // The application must own the preview, even though the report window is what opens
            // it.
            seen = app.Owns(p) && p->isMaximized();
            p->B_Sair->Click();
        } else if (p && p->InModalLoop()) {
            p->SetModalResult(ui::mrAbort);
        }
    });
    window->Preview(window.get(), report);
    EXPECT_TRUE(seen);
    EXPECT_EQ(generations, 1);
    ASSERT_NE(print::F_Preview, nullptr); // freed once pending messages are handled
    // Qt holds a deferred delete until control returns to an event loop, and none is running here,
    // so the pending deletes are sent by hand. The global pointer must be null once the window is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(print::F_Preview, nullptr);
}
