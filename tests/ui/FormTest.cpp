/*
 * Exercises the life of a Form: creation events, modal running and closing, Enter and Esc, and the
 * movement of focus. GuardedBase and Derived model a base window that wraps the click handler its
 * derived class bound, which works only because OnCreate runs after the derived constructor.
 * ShowModal blocks, so the modal tests first queue a zero timer that acts from inside the modal
 * loop and must end it. Focus tests wait until the window is active, because focus events depend
 * on that.
 */
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/SpeedButton.h"
#include "tests/support/TestServices.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korva::ui;
using korva::test::TestServices;

namespace {

// Returns void because ASSERT_TRUE needs it. The wait matters: a window system may activate the
// window only some time after the request.
void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// A base window that guards its button the way the report window does: at
// creation it keeps the handler the derived window bound and binds its own.
class GuardedBase : public Form {
public:
    explicit GuardedBase(QObject* owner) : Form(owner)
    {
        button = new SpeedButton(this);
        button->SetCaption(QStringLiteral("&Visualiza"));
        // Only bound here. FormCreate runs once the derived constructor has finished, so
        // button->OnClick already holds the derived handler by then.
        OnCreate = Bind(this, &GuardedBase::FormCreate);
    }
    SpeedButton* button;
    NotifyEvent stored;
    int guardRuns = 0;
    bool busy = false;

private:
    void FormCreate(QObject*)
    {
        // The derived handler must be saved before the next line overwrites it; in the other order
        // Guard would call itself.
        stored = button->OnClick;
        button->OnClick = Bind(this, &GuardedBase::Guard);
    }
    void Guard(QObject* sender)
    {
        ++guardRuns;
        // The refusal comes before Clear is constructed, so a refused inner click leaves busy set
        // for the outer click that is still running.
        if (busy)
            korva::Abort();
        busy = true;
        // The destructor resets busy even when the stored handler throws; otherwise a single
        // failure would block the button for good.
        struct Clear {
            bool& b;
            ~Clear() { b = false; }
        } clear{busy};
        stored(sender);
    }
};

class Derived : public GuardedBase {
public:
    explicit Derived(QObject* owner) : GuardedBase(owner)
    {
        // This runs before FormCreate, which moves the handler into stored and puts Guard in its
        // place.
        button->OnClick = Bind(this, &Derived::Run);
    }
    std::vector<QObject*> senders;
    bool clickAgainInside = false;

private:
    void Run(QObject* sender)
    {
        senders.push_back(sender);
        if (clickAgainInside) {
            // Reset first, so the second click is tried only once.
            clickAgainInside = false;
            button->Click(); // refused by the guard, silently
        }
    }
};

} // namespace

TEST(Form, BaseWindowRebindsTheDerivedClickAndCallsItWithTheOriginalSender)
{
    TestServices svc;
    Application app;
    auto* w = app.CreateForm<Derived>(&app);
    w->button->click();
    ASSERT_EQ(w->senders.size(), 1u);
    EXPECT_EQ(w->senders[0], w->button);
    EXPECT_EQ(w->guardRuns, 1);

    w->clickAgainInside = true;
    w->button->Click();
    EXPECT_EQ(w->senders.size(), 2u);
    // The first click ran the guard once. The second runs it again, and the click made inside Run
    // is the third; that one is aborted before reaching Run, so senders holds 2 entries and not 3.
    EXPECT_EQ(w->guardRuns, 3);
    EXPECT_FALSE(w->busy);
    EXPECT_TRUE(svc.messages->shown.empty());
}

TEST(Form, CreationEventRunsOnceAfterTheDerivedLayout)
{
    Application app;
    int runs = 0;
    struct W : Form {
        W(QObject* o, int* runs) : Form(o) { OnCreate = [runs](QObject*) { ++*runs; }; }
    };
    auto* w = app.CreateForm<W>(&app, &runs);
    // CreateForm has already been through construction, so this extra call must not fire OnCreate
    // again.
    w->AfterConstruction();
    EXPECT_EQ(runs, 1);
}

TEST(Form, ShowModalReturnsTheResultSetWhileShown)
{
    TestServices svc;
    Form form;
    form.SetCaption(QStringLiteral("Relatorio"));
    form.SetClientSize(481, 199);
    form.SetBorderStyle(BorderStyle::Single);
    form.SetPosition(FormPosition::ScreenCenter);
    int shows = 0;
    form.OnShow = [&](QObject*) { ++shows; };
    bool wasActive = false;
    // Queued before ShowModal and run by its event loop. Setting the modal result is what ends the
    // loop and becomes the return value.
    QTimer::singleShot(0, &form, [&] {
        wasActive = QTest::qWaitForWindowActive(&form);
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(wasActive);
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.size(), QSize(481, 199));
}

TEST(Form, CloseOnAModalWindowGivesCancelAndOnCloseMayRefuse)
{
    Form form;
    int refusals = 1;
    // The first Close finds refusals at 1, lowers it to 0 and answers None, so the window stays.
    // The second finds 0, leaves the action alone and closes.
    form.OnClose = [&](QObject*, CloseAction& a) {
        if (refusals > 0) {
            --refusals;
            a = CloseAction::None;
        }
    };
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        form.Close(); // refused: stays open
        // A second timer lets the event loop turn once after the refusal, so a window that closed
        // late would be noticed.
        QTimer::singleShot(0, &form, [&] {
            const bool stillOpen = form.isVisible();
            form.Close();
            EXPECT_TRUE(stillOpen);
        });
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(Form, ShowModalOfAVisibleWindowIsRefused)
{
    Form form;
    showActive(&form);
    EXPECT_THROW(form.ShowModal(), korva::EInvalidOperation);
    form.hide();
}

TEST(Form, EnterInAnEditDoesNotPressTheDefaultButtonNorCloseTheWindow)
{
    Form form;
    auto* edit = new Edit(&form);
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setDefault(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    edit->move(0, 0);
    ok->move(0, 40);
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(&form, Qt::Key_Escape);
        // Taken before the result is set below, since that ends the modal run. The result mrIgnore
        // appears nowhere else in this test, so getting it back shows that no key closed the
        // window.
        const bool open = form.isVisible() && form.GetModalResult() == mrNone;
        form.SetModalResult(mrIgnore);
        EXPECT_TRUE(open);
    });
    EXPECT_EQ(form.ShowModal(), mrIgnore);
    EXPECT_EQ(pressed, 0);
}

TEST(Form, EscClosesOnlyThroughAMenuEntryThatAsksForIt)
{
    Form form;
    auto* edit = new Edit(&form);
    auto* exitButton = new SpeedButton(&form);
    int exits = 0;
    exitButton->OnClick = [&](QObject*) {
        ++exits;
        form.Close();
    };
    auto* menu = new PopupMenu(&form);
    // Esc takes a chain: menu entry, exitButton's Click, its OnClick, then form.Close, which gives
    // mrCancel. A count of 1 shows that the key went through the entry once.
    menu->AddItem(QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), [&](QObject*) { exitButton->Click(); });
    form.SetPopupMenu(menu);
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        if (form.InModalLoop() && form.GetModalResult() == mrNone)
            form.SetModalResult(mrAbort); // the test failed; never hang
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(exits, 1);
}

TEST(Form, SelectNextGoesRoundTheTabOrderSkippingWhatTakesNoTab)
{
    Form form;
    auto* a = new Edit(&form);
    auto* skip = new Edit(&form);
    // ClickFocus takes the mouse but not Tab, so SelectNext must pass over this edit, as it does
    // over the hidden one.
    skip->setFocusPolicy(Qt::ClickFocus);
    auto* b = new Edit(&form);
    auto* hidden = new Edit(&form);
    hidden->hide();
    showActive(&form);
    // Activation may already have focused a control, so the focus is cleared to give a known
    // start.
    form.SetActiveControl(nullptr);
    EXPECT_EQ(form.ActiveControl(), nullptr);
    form.SelectNext();
    EXPECT_EQ(form.ActiveControl(), a);
    form.SelectNext();
    EXPECT_EQ(form.ActiveControl(), b);
    form.SelectNext();
    EXPECT_EQ(form.ActiveControl(), a);
    // Going backwards from a, the first stop, wraps round to b, the last one that takes Tab.
    form.SelectNext(false);
    EXPECT_EQ(form.ActiveControl(), b);
    form.hide();
}

TEST(Form, EnterAndExitEventsFollowTheFocusBetweenControls)
{
    Form form;
    auto* a = new Edit(&form);
    auto* b = new Edit(&form);
    std::vector<std::string> log;
    a->OnEnter = [&](QObject*) { log.push_back("enter a"); };
    a->OnExit = [&](QObject*) { log.push_back("exit a"); };
    b->OnEnter = [&](QObject*) { log.push_back("enter b"); };
    // The handlers are in place before the window is shown, so focus given during activation would
    // be logged too.
    showActive(&form);
    a->setFocus();
    b->setFocus();
    // Focus leaves b here, but b has no OnExit handler, so the log ends with "enter b".
    form.SetActiveControl(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
    form.hide();
}
