#include "DialogDriver.h"

#include "SearchDatabase.h"
#include "framework/search/DBGrid.h"
#include "framework/search/QueryTableModel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace korva::search::test {

ui::Application* DialogTest::app = nullptr;
std::vector<std::string> DialogTest::reported;

void DialogTest::SetUpTestSuite()
{
    SearchDatabase::Get();
    app = new ui::Application();
    app->OnException = [](QObject*, const Exception& e) { reported.push_back(e.Message()); };
}

void DialogTest::TearDownTestSuite()
{
    delete app;
    app = nullptr;
}

void DialogTest::SetUp()
{
    reported.clear();
}

void DialogTest::TearDown()
{
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

void RunModal(ui::Form& form, const std::function<void()>& open, const std::function<void()>& drive)
{
    ForgetActiveWindow(form);
    bool driven = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        driven = true;
        const bool active = QTest::qWaitFor([&] { return form.isActiveWindow(); }, 5000);
        EXPECT_TRUE(active) << "the window never became the active window";
        if (active)
            drive();
        if (form.InModalLoop() && form.GetModalResult() == ui::mrNone)
            form.SetModalResult(ui::mrCancel);
    });
    timer.start(0);
    open();
    EXPECT_TRUE(driven);
    EXPECT_FALSE(form.isVisible());
}

void ForgetActiveWindow(ui::Form& form)
{
    if (QGuiApplication::focusWindow() == nullptr || QGuiApplication::focusWindow() != form.windowHandle())
        return;
    QWidget other;
    other.resize(10, 10);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
}

void Focus(QWidget* w)
{
    w->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }, 2000));
}

void Press(QWidget* w, Qt::Key key)
{
    Focus(w);
    QTest::keyClick(w, key);
}

void ClickTitle(QTableView* grid, int column)
{
    QHeaderView* h = grid->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void DoubleClickRow(QTableView* grid, int row, int column)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

int GridRows(DBGrid* grid)
{
    QueryTableModel* m = grid->Model();
    // A large result never runs out; the wait then just lets the grid settle.
    (void)QTest::qWaitFor([&] { return !m->canFetchMore(QModelIndex()); }, 1000);
    return m->rowCount();
}

QString Cell(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

std::vector<int> Codes(DBGrid* grid, int column)
{
    std::vector<int> codes;
    for (int r = 0; r < GridRows(grid); ++r)
        codes.push_back(Cell(grid, r, column).toInt());
    return codes;
}

} // namespace korva::search::test
