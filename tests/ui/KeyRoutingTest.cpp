/*
 * Follows a key press from the keyboard to the control. Menus get it first, from the focused
 * control outwards; then OnKeyDown and OnKeyPress run, the window's before the control's, and each
 * may change the key or set it to 0 to stop it. The KeyWindow fixture builds a window with two
 * edits in a panel and a memo beside it, and logs the characters the window sees. The last test
 * checks the translation from Qt key event to character on its own.
 */
#include "platform/core/Exception.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopupMenu.h"
#include "tests/support/TestServices.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace korva::ui;
using korva::test::TestServices;

namespace {

// A window with the Enter rule of the module's base windows: Enter moves to
// the next field except in a memo.
class KeyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Needed for the window's key events to run ahead of those of the focused control.
        form.SetKeyPreview(true);
        panel = new Panel(&form);
        first = new Edit(panel);
        second = new Edit(panel);
        memo = new Memo(&form);
        first->setGeometry(0, 0, 100, 24);
        second->setGeometry(0, 30, 100, 24);
        panel->setGeometry(0, 0, 120, 60);
        memo->setGeometry(0, 70, 100, 60);
        // Enter is logged, then zeroed so that the edit never receives it, and focus moves on. In
        // a memo the key is left as it is, because there Enter has to start a new line.
        form.OnKeyPress = [this](QObject*, char16_t& key) {
            log.push_back("form " + std::to_string(int(key)));
            if (key == 13 && !qobject_cast<Memo*>(form.ActiveControl())) {
                key = 0;
                form.SelectNext();
            }
        };
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Focus is set after the window has become active, so the test starts with a known focused
        // control.
        first->setFocus();
    }
    void TearDown() override { form.hide(); }

    // Declared before the form, so the form and its controls are destroyed while the services
    // still exist.
    TestServices svc;
    Form form;
    Panel* panel = nullptr;
    Edit* first = nullptr;
    Edit* second = nullptr;
    Memo* memo = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(KeyWindow, PreviewSeesEnterFirstAndSwallowsIt)
{
    int returns = 0;
    // Both this signal and the edit's own OnKeyPress must stay silent: the log may hold just "form
    // 13".
    QObject::connect(first, &QLineEdit::returnPressed, [&] { ++returns; });
    first->OnKeyPress = [&](QObject*, char16_t& k) { log.push_back("edit " + std::to_string(int(k))); };
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(form.ActiveControl(), second);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(log, std::vector<std::string>{"form 13"});
}

TEST_F(KeyWindow, EnterInAMemoStartsANewLine)
{
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    // Enter split the text into two lines and the focus stayed, so the window's rule let the key
    // through.
    EXPECT_EQ(memo->Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(form.ActiveControl(), memo);
}

TEST_F(KeyWindow, WindowThenControlAndAReplacedCharacterIsTyped)
{
    std::vector<std::string> order;
    form.OnKeyDown = [&](QObject*, int&, Qt::KeyboardModifiers) { order.push_back("form down"); };
    first->OnKeyDown = [&](QObject*, int&, Qt::KeyboardModifiers) { order.push_back("edit down"); };
    // Replaces the fixture's handler. The window turns a into b, and the edit then sees b and
    // turns it into c, so the typed c proves both the order and that the changed character is
    // passed on.
    form.OnKeyPress = [&](QObject*, char16_t& k) {
        order.push_back("form press");
        if (k == u'a')
            k = u'b';
    };
    first->OnKeyPress = [&](QObject*, char16_t& k) {
        order.push_back("edit press");
        if (k == u'b')
            k = u'c';
    };
    QTest::keyClick(first, Qt::Key_A);
    EXPECT_EQ(first->Text(), QStringLiteral("c"));
    EXPECT_EQ(order, (std::vector<std::string>{"form down", "edit down", "form press", "edit press"}));
}

TEST_F(KeyWindow, KeyDownSetToZeroOrAFailingHandlerStopsTheKey)
{
    // The handler gets the key code by reference. For x it is zeroed and for y the handler aborts;
    // both stop the character, so only z is typed, and the abort shows no box.
    first->OnKeyDown = [&](QObject*, int& k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_X)
            k = 0;
        if (k == Qt::Key_Y)
            korva::Abort();
    };
    QTest::keyClicks(first, QStringLiteral("xyz"));
    EXPECT_EQ(first->Text(), QStringLiteral("z"));
    EXPECT_TRUE(svc.messages->shown.empty());
}

// Three menus compete: one on the first edit, one on the panel around both edits, and one on the
// window. The memo lies outside the panel, so its Esc reaches the window's menu directly.
TEST_F(KeyWindow, TheNearestMenuWithAnEnabledEntryTakesTheKey)
{
    std::vector<std::string> ran;
    PopupMenu windowMenu(&form);
    windowMenu.AddItem(QStringLiteral("OK"), QKeySequence(Qt::Key_Return), [&](QObject*) { ran.push_back("window enter"); });
    windowMenu.AddItem(QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape), [&](QObject*) { ran.push_back("window esc"); });
    MenuItem* f3 = windowMenu.AddItem(QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3), [&](QObject*) { ran.push_back("window f3"); });
    form.SetPopupMenu(&windowMenu);
    PopupMenu fieldMenu(&form);
    MenuItem* fieldEnter = fieldMenu.AddItem(QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return),
                                             [&](QObject*) { ran.push_back("field enter"); });
    fieldMenu.AttachTo(first);
    PopupMenu panelMenu(&form);
    panelMenu.AddItem(QStringLiteral("x"), QKeySequence(Qt::Key_Escape), [&](QObject*) { ran.push_back("panel esc"); });
    panelMenu.AttachTo(panel);

    struct Step {
        QWidget* focus;
        Qt::Key key;
        std::function<void()> before;
        std::vector<std::string> expected;
    };
    // The steps share state. Once fieldEnter is disabled it stays so, and Return in the first edit
    // passes the field menu and, finding no Return entry on the panel, runs the window's. A
    // disabled F3 with no other taker runs nothing, hence the empty list.
    const std::vector<Step> steps = {
        {first, Qt::Key_Return, nullptr, {"field enter"}},
        {second, Qt::Key_Return, nullptr, {"window enter"}},
        {first, Qt::Key_Enter, nullptr, {"field enter"}},           // keypad Enter is Enter
        {first, Qt::Key_Escape, nullptr, {"panel esc"}},            // the panel is nearer than the window
        {memo, Qt::Key_Escape, nullptr, {"window esc"}},
        {first, Qt::Key_Return, [&] { fieldEnter->SetEnabled(false); }, {"window enter"}},
        {second, Qt::Key_F3, [&] { f3->SetEnabled(false); }, {}},
        {second, Qt::Key_F3, [&] { f3->SetEnabled(true); }, {"window f3"}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        ran.clear();
        log.clear();
        // Runs before the key is sent, so a change of enabled state applies to this same step.
        if (steps[i].before)
            steps[i].before();
        steps[i].focus->setFocus();
        QTest::keyClick(steps[i].focus, steps[i].key);
        EXPECT_EQ(ran, steps[i].expected);
        // A key taken by a menu goes no further: the window never saw it.
        if (!steps[i].expected.empty()) {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(KeyWindow, AMenuEntryThatStopsSilentlyStillTakesTheKey)
{
    PopupMenu fieldMenu(&form);
    // The action aborts, yet the key counts as used. If it went on, the window's Enter rule would
    // log it and move the focus to the second edit.
    fieldMenu.AddItem(QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return), [](QObject*) { korva::Abort(); });
    fieldMenu.AttachTo(first);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(form.ActiveControl(), first);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(svc.messages->shown.empty());
}

TEST(KeyRouter, CharactersAsTheHandlersSeeThem)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        char16_t expected;
    };
    // With Ctrl, a letter gives its place in the alphabet, C 3 and V 22, even when Qt supplies no
    // text as for C here. Alt combinations, Tab, arrows and function keys give 0, meaning no
    // character.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), 13},
        {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), 13},
        {Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), 27},
        {Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)), 8},
        {Qt::Key_C, Qt::ControlModifier, QString(), 3},
        {Qt::Key_V, Qt::ControlModifier, QString(QChar(22)), 22},
        {Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","), u','},
        {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), u'A'},
        {Qt::Key_V, Qt::AltModifier, QStringLiteral("v"), 0},
        {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), 0},
        {Qt::Key_Left, Qt::NoModifier, QString(), 0},
        {Qt::Key_F3, Qt::NoModifier, QString(), 0},
    };
    for (const Case& c : cases) {
        // The event is built by hand and passed straight to CharOf, so no window or focus is
        // involved.
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(int(KeyRouter::CharOf(&e)), int(c.expected)) << "key " << c.key;
    }
}
