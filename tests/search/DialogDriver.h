#pragma once
// Drives the search dialogs as a user would: a modal opening started by the
// test, answered with keys and mouse clicks from inside its loop.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "tests/support/TestServices.h"

#include <QString>
#include <Qt>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class QTableView;
class QWidget;

namespace korva::search {
class DBGrid;
}

namespace korva::search::test {

// Runs `open`, which shows the window modally; `drive` runs inside its loop
// once the window is active, and whatever it leaves open is cancelled so the
// test never hangs.
void RunModal(ui::Form& form, const std::function<void()>& open, const std::function<void()>& drive);

// The offscreen platform never reports a hidden window inactive, so showing
// the same window again would change nothing on its side and the widgets
// would never hear of the activation. Another window taking the activation
// in between puts things as a real desktop leaves them.
void ForgetActiveWindow(ui::Form& form);

void Focus(QWidget* w);
void Press(QWidget* w, Qt::Key key);
void ClickTitle(QTableView* grid, int column);
void DoubleClickRow(QTableView* grid, int row, int column);

// The grid's rows once it has read all it wants to show.
int GridRows(DBGrid* grid);
QString Cell(QTableView* grid, int row, int column);
// Column `column` of every row, read as integers.
std::vector<int> Codes(DBGrid* grid, int column = 0);

// A Qt application object of the module's for the suite, its exception
// handler recording what it is given, and test doubles for the services.
class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static ui::Application* app;
    static std::vector<std::string> reported;
    korva::test::TestServices services;
};

// The suite's fixture with a fresh dialog of class T for each test.
template <class T>
class DialogFixture : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dlg = app->CreateForm<T>(app);
    }
    void TearDown() override
    {
        app->Free(dlg);
        dlg = nullptr;
        DialogTest::TearDown();
    }

    T* dlg = nullptr;
};

} // namespace korva::search::test
