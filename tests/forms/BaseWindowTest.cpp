// The base windows driven from the keyboard: Esc closes through the exit
// button's handler whatever has the focus, and Enter moves through the fields
// except in a memo and a database grid.
#include "framework/forms/TF_Global_Form5.h"
#include "framework/forms/TF_Single_Form5.h"
#include "framework/print/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "tests/support/TestServices.h"
#include "platform/ui/ToolBar.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korva;

namespace {

// A window as the suite derives one: fields, a memo, a database grid and an
// ordinary grid, and its own handler on the exit button.
class FieldsWindow : public forms::TF_Single_Form5 {
public:
    explicit FieldsWindow(QObject* owner) : TF_Single_Form5(owner)
    {
        SetCaption(QStringLiteral("Campos"));
        SetClientSize(480, 320);
        Edit1 = new ui::Edit(this);
        Edit1->setGeometry(10, 50, 120, 21);
        Edit2 = new ui::Edit(this);
        Edit2->setGeometry(10, 75, 120, 21);
        Memo1 = new ui::Memo(this);
        Memo1->setGeometry(10, 100, 120, 60);
        Grid1 = new print::DBGrid(this);
        Grid1->setGeometry(140, 50, 200, 100);
        model.setRowCount(2);
        model.setColumnCount(3);
        Grid1->setModel(&model);
        Plain1 = new QTableView(this);
        Plain1->setGeometry(140, 160, 200, 80);
        Plain1->setModel(&model);
        Edit3 = new ui::Edit(this);
        Edit3->setGeometry(10, 250, 120, 21);
        B_Sair->OnClick = [this](QObject* s) {
            ++exitHandlerRuns;
            B_SairClick(s);
        };
    }

    void FormCreate(QObject* Sender) override
    {
        TF_Single_Form5::FormCreate(Sender);
        ++creations;
    }

    ui::Edit* Edit1;
    ui::Edit* Edit2;
    ui::Memo* Memo1;
    print::DBGrid* Grid1;
    QTableView* Plain1;
    ui::Edit* Edit3;
    QStandardItemModel model;
    int exitHandlerRuns = 0;
    int creations = 0;
};

class BaseWindow : public ::testing::Test {
protected:
    BaseWindow()
    {
        app.OnException = [this](QObject*, const Exception& e) { handled.push_back(e.Message()); };
        window = app.CreateForm<FieldsWindow>(nullptr);
    }
    ~BaseWindow() override
    {
        delete window;
        EXPECT_TRUE(handled.empty());
    }

    void showActive()
    {
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // A key as the user types it: to whatever has the focus in the window.
    void press(Qt::Key key)
    {
        QWidget* target = window->focusWidget();
        QTest::keyClick(target ? target : static_cast<QWidget*>(window), key);
    }

    ui::Application app;
    test::TestServices svc;
    std::vector<std::string> handled;
    FieldsWindow* window = nullptr;
};

TEST_F(BaseWindow, LayoutOfTheRootAndOfTheSingleWindow)
{
    forms::TF_Global_Form5 root(nullptr);
    EXPECT_EQ(root.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(root.size(), QSize(398, 210));
    EXPECT_EQ(root.GetBorderStyle(), ui::BorderStyle::Single);

    EXPECT_EQ(window->creations, 1);
    EXPECT_EQ(window->GetBorderStyle(), ui::BorderStyle::Sizeable);
    EXPECT_TRUE(window->KeyPreview());
    EXPECT_EQ(window->B_Sair->Caption(), QStringLiteral("&Sair"));
    EXPECT_EQ(window->B_Sair->Hint(), QStringLiteral("Fechar a tela"));
    showActive();
    // The strip spans the window whatever size the derived window chose.
    EXPECT_EQ(window->Panel_ToolBar->geometry(), QRect(0, 0, 480, 37));
    EXPECT_EQ(window->ToolBar1->geometry(), QRect(0, 5, 480, 30));
    EXPECT_EQ(window->B_Sair->geometry(), QRect(1, 0, 65, 26));
    window->resize(600, 400);
    QTRY_COMPARE(window->ToolBar1->width(), 600);
}

// Esc closes the window through whatever the exit button is bound to, with
// the focus in any control.
TEST_F(BaseWindow, EscClosesThroughTheExitButtonsHandlerFromAnyControl)
{
    const std::vector<std::function<QWidget*()>> focused = {
        [&] { return window->Edit1; }, [&] { return window->Memo1; }, [&] { return window->Grid1; },
        [&] { return window->Plain1; }, [&] { return static_cast<QWidget*>(window); }};
    for (std::size_t i = 0; i < focused.size(); ++i) {
        SCOPED_TRACE(i);
        const int before = window->exitHandlerRuns;
        bool pressed = false;
        QTimer::singleShot(0, window, [&] {
            if (QTest::qWaitForWindowActive(window)) {
                focused[i]()->setFocus();
                press(Qt::Key_Escape);
                pressed = true;
            }
            if (window->InModalLoop() && window->GetModalResult() == ui::mrNone)
                window->SetModalResult(ui::mrAbort);
        });
        EXPECT_EQ(window->ShowModal(), ui::mrCancel);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(window->exitHandlerRuns, before + 1);
    }
}

TEST_F(BaseWindow, EnterMovesOnExceptInAMemoAndADatabaseGrid)
{
    showActive();
    // With no control focused, Enter goes to the first one.
    window->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(window->Edit1->hasFocus());
    // A single-line field: the focus moves on and nothing is typed.
    QTest::keyClicks(window->Edit1, QStringLiteral("ab"));
    press(Qt::Key_Return);
    EXPECT_TRUE(window->Edit2->hasFocus());
    EXPECT_EQ(window->Edit1->Text(), QStringLiteral("ab"));
    press(Qt::Key_Enter);
    EXPECT_TRUE(window->Memo1->hasFocus());
    // A memo starts a new line and keeps the focus.
    QTest::keyClicks(window->Memo1, QStringLiteral("12"));
    press(Qt::Key_Return);
    QTest::keyClicks(window->Memo1, QStringLiteral("34"));
    EXPECT_TRUE(window->Memo1->hasFocus());
    EXPECT_EQ(window->Memo1->Lines(), QStringList({"12", "34"}));
    // A database grid moves its selected column, from the last back to the first.
    window->Grid1->setFocus();
    window->Grid1->SetSelectedIndex(1);
    press(Qt::Key_Return);
    EXPECT_EQ(window->Grid1->SelectedIndex(), 2);
    press(Qt::Key_Return);
    EXPECT_EQ(window->Grid1->SelectedIndex(), 0);
    EXPECT_TRUE(window->Grid1->hasFocus());
    // Any other grid is an ordinary control; the last field wraps to the first.
    window->Plain1->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(window->Edit3->hasFocus());
    press(Qt::Key_Return);
    EXPECT_TRUE(window->Edit1->hasFocus());
    EXPECT_EQ(window->exitHandlerRuns, 0);
}

} // namespace
