/*
 * Drives the numeric field with real key, mouse and focus events in a shown, active window, then
 * compares its text, caret, selection, beeps and painted form with expected values. The fixture
 * sets a plain edit beside it, so moving the focus between the two is what enters and leaves the
 * field. Most tests walk a table of cases on one and the same field, so each turn has to set up
 * whatever an earlier turn may have changed. The editing text and the painted text are separate
 * forms: the first has no thousands dots, the second has them.
 */
#include "framework/print/NumEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "tests/support/TestServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using korva::print::NumAlignment;
using korva::print::TNumEdit;
namespace ui = korva::ui;

namespace {

class NumEditWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built before the form is shown, so both fields are there when the window becomes active
        // and the focus can go to one of them.
        num = new TNumEdit(&form);
        // TextToValue is later given this same name as text and must answer 0, although digits
        // between letters otherwise count, as in "a1b2", which gives 12.
        num->setObjectName(QStringLiteral("NumEdit1"));
        num->setGeometry(10, 10, 160, 24);
        other = new ui::Edit(&form);
        other->setGeometry(10, 40, 160, 24);
        form.SetClientSize(200, 80);
        form.show();
        form.activateWindow();
        // Focus events reach a widget only in an active window. A failure here is fatal, so the
        // test body does not run with a dead focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The focus starts on the other field, so that the first enter() is a real change of
        // focus.
        other->setFocus();
    }
    void TearDown() override { form.hide(); }

    void enter() { num->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }

    // Declared before the form, so it is built first and destroyed last: the services outlive the
    // window that uses them.
    korva::test::TestServices svc;
    ui::Form form;
    TNumEdit* num = nullptr;
    ui::Edit* other = nullptr;
};

// A key as the user types it: a character, or a key that types none.
struct Key {
    char ch = 0;
    Qt::Key key = Qt::Key_unknown;
};
Key K(char c) { return Key{c, Qt::Key_unknown}; }
Key K(Qt::Key k) { return Key{0, k}; }

// One key and the whole state expected after it. Steps build on each other, so a wrong step
// usually makes the later ones of its case fail too.
struct Step {
    Key key;
    QString text;
    int caret;     // SelStart
    int selection; // SelLength
    int beeps;     // counted from the start of the case
};

struct KeyCase {
    const char* name;
    int decimals;
    double value;
    std::optional<QString> rawText; // typed into the field after entering it
    int caret;                      // -1: leave the selection entering made
    std::vector<Step> steps;
};

} // namespace

TEST_F(NumEditWindow, KeySequences)
{
    // Positions count characters. In "12,50" with the caret at 3, a 7 goes in before the 5 and the
    // last 0 drops out: "12,75", caret 4. In "12345" with the caret at 1, the comma would give
    // "1,2345", which two decimals cut to "1,23". A minus at caret 2 shifts the text by one, so
    // the caret moves to 3 and stays on its digit.
    const std::vector<KeyCase> cases = {
        {"typing a number into 0,00", 2, 0, std::nullopt, -1,
         {{K('1'), "1", 1, 0, 0}, {K('2'), "12", 2, 0, 0}, {K('3'), "123", 3, 0, 0}, {K('4'), "1234", 4, 0, 0},
          {K(','), "1234,", 5, 0, 0}, {K('5'), "1234,5", 6, 0, 0}}},
        {"no decimals: comma and full stop refused", 0, 12, std::nullopt, 2,
         {{K(','), "12", 2, 0, 1}, {K('.'), "12", 2, 0, 2}, {K('3'), "123", 3, 0, 2}}},
        {"a full stop types the comma", 2, 0, std::nullopt, -1, {{K('1'), "1", 1, 0, 0}, {K('.'), "1,", 2, 0, 0}}},
        {"minus inside toggles the sign and keeps the caret on its digit", 2, 12.5, std::nullopt, 2,
         {{K('-'), "-12,50", 3, 0, 0}, {K('-'), "12,50", 2, 0, 0}}},
        {"minus on zero not wholly selected does nothing", 2, 0, std::nullopt, 1, {{K('-'), "0,00", 1, 0, 0}}},
        {"minus with everything selected is typed", 2, 12.5, std::nullopt, -1, {{K('-'), "-", 1, 0, 0}}},
        {"separator typed before the existing one jumps after it", 2, 12.5, std::nullopt, 1,
         {{K(','), "12,50", 3, 0, 0}}},
        {"a full decimal part refuses a digit at the end", 2, 12.5, std::nullopt, 5, {{K('7'), "12,50", 5, 0, 1}}},
        {"a digit inside a full decimal part takes the last place", 2, 12.5, std::nullopt, 3,
         {{K('7'), "12,75", 4, 0, 0}}},
        {"Backspace at the end of a full decimal part goes through", 2, 12.5, std::nullopt, 5,
         {{K(Qt::Key_Backspace), "12,5", 4, 0, 0}}},
        {"Enter and letters beep", 2, 12.5, std::nullopt, 5,
         {{K(Qt::Key_Return), "12,50", 5, 0, 1}, {K('a'), "12,50", 5, 0, 2}, {K(' '), "12,50", 5, 0, 3}}},
        {"nothing goes in front of the sign", 2, -12.5, std::nullopt, 0,
         {{K('5'), "-12,50", 0, 0, 1}, {K(','), "-12,50", 0, 0, 2}, {K('-'), "12,50", 0, 0, 2}}},
        {"a separator typed early cuts what would exceed the decimals", 2, 0, QString("12345"), 1,
         {{K(','), "1,23", 2, 0, 0}}},
        {"keys that type nothing are the editor's", 2, 12.5, std::nullopt, 5,
         {{K(Qt::Key_Home), "12,50", 0, 0, 0}, {K(Qt::Key_Delete), "2,50", 0, 0, 0}, {K(Qt::Key_End), "2,50", 4, 0, 0}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The field may still have the focus from the last case. Without leaving first, enter()
        // would change nothing and the new value would not be shown selected.
        leave();
        num->SetDecimals(c.decimals);
        num->SetValue(c.value);
        enter();
        if (c.rawText)
            num->setText(*c.rawText);
        // Comes after setText, which moves the caret to the end. Placing the caret also drops the
        // selection, so the cases that need everything selected use -1.
        if (c.caret >= 0)
            num->setCursorPosition(c.caret);
        // The beeper counts on through all cases, so each case measures from its own start.
        const int beepsBefore = svc.beeper->count;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("key " + std::to_string(i));
            const Step& s = c.steps[i];
            // A zero character marks a key without text and picks the overload that takes a Qt
            // key.
            if (s.key.ch)
                QTest::keyClick(num, s.key.ch);
            else
                QTest::keyClick(num, s.key.key);
            EXPECT_EQ(num->text(), s.text);
            EXPECT_EQ(num->SelStart(), s.caret);
            EXPECT_EQ(num->SelLength(), s.selection);
            EXPECT_EQ(svc.beeper->count - beepsBefore, s.beeps);
        }
    }
}

TEST_F(NumEditWindow, EnterShowsTheFixedFormSelectedAndLeavingPaintsTheNumberForm)
{
    num->SetValue(0);
    enter();
    EXPECT_EQ(num->text(), QStringLiteral("0,00"));
    EXPECT_EQ(num->SelLength(), 4);
    // The four selected characters of "0,00" are replaced by the first key, so the field holds
    // just "1234,5" on leaving.
    QTest::keyClicks(num, QStringLiteral("1234,5"));
    leave();
    EXPECT_EQ(num->PaintedText(), QStringLiteral("1.234,50"));
    // Takes away the thousands dot only. The decimal comma stays in both forms.
    num->SetShowSeparator(false);
    EXPECT_EQ(num->PaintedText(), QStringLiteral("1234,50"));
    num->SetShowSeparator(true);
    enter();
    // On entering again the typed "1234,5" is filled up to two decimals and has no dot: seven
    // characters, all selected.
    EXPECT_EQ(num->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(num->SelStart(), 0);
    EXPECT_EQ(num->SelLength(), 7);
    EXPECT_DOUBLE_EQ(num->Value(), 1234.5);
}

TEST_F(NumEditWindow, PaintedTextForms)
{
    struct Case {
        double value;
        int decimals;
        bool separator;
        const char* painted;
    };
    // 1234.5 without decimals paints "1.235", so a half goes away from zero and not to the even
    // 1234. Zero keeps all its decimals.
    const Case cases[] = {
        {1234.5, 2, true, "1.234,50"},    {1234.5, 2, false, "1234,50"}, {1234.5, 0, true, "1.235"},
        {-1234567.891, 2, true, "-1.234.567,89"}, {0, 3, true, "0,000"}, {999, 2, true, "999,00"},
    };
    leave();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.painted);
        num->SetDecimals(c.decimals);
        num->SetShowSeparator(c.separator);
        num->SetValue(c.value);
        EXPECT_EQ(num->PaintedText(), QString::fromUtf8(c.painted));
    }
}

TEST_F(NumEditWindow, PaintedTextStandsWhereTheAlignmentSays)
{
    leave();
    num->SetValue(12.5);
    num->SetAlignment(NumAlignment::Left);
    const auto left = num->ComputePaintLayout();
    num->SetAlignment(NumAlignment::Center);
    const auto centre = num->ComputePaintLayout();
    num->SetAlignment(NumAlignment::Right);
    const auto right = num->ComputePaintLayout();
    const int rectRight = right.rect.x() + right.rect.width();
    // With a rect from 0 to 160 and a text 30 wide, left gives 2, right gives 160 - 30 - 3 = 127
    // and centre gives 130 / 2 = 65.
    EXPECT_EQ(left.x, left.rect.x() + 2);
    EXPECT_EQ(right.x, rectRight - right.textWidth - 2 - 1);
    EXPECT_EQ(centre.x, (centre.rect.x() + rectRight - centre.textWidth) / 2);
    EXPECT_LT(left.x, centre.x);
    EXPECT_LT(centre.x, right.x);
    EXPECT_LE(right.x + right.textWidth, rectRight);
}

TEST_F(NumEditWindow, TextToValue)
{
    struct Case {
        const char* text;
        double value;
    };
    // A minus counts only as the very first character, so " -5" is 5 and "1-2" is 12. Dots are
    // skipped, the first comma starts the decimals and later ones are dropped: "1,2,3" is 1.23.
    // Text without digits is 0.
    const Case cases[] = {
        {"-3,00", -3}, {"1-2", 12}, {"-", 0}, {"NumEdit1", 0}, {"", 0}, {"1.234,50", 1234.5},
        {"1,2,3", 1.23}, {" -5", 5}, {"abc", 0}, {"-0,00", 0}, {",5", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        num->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(num->TextToValue(), c.value);
    }
}

TEST_F(NumEditWindow, RangeCheckOnLeaving)
{
    struct Case {
        const char* name;
        double min, max;
        const char* text;
        bool withHandler;
        bool passes;
    };
    // Bounds belong to the range. The check is off only when both are 0: with 1 and 0 it is on,
    // and no number is at least 1 and at most 0.
    const Case cases[] = {
        {"above the range, handler", 1, 10, "11", true, false},
        {"above the range, beep", 1, 10, "11", false, false},
        {"inside the range", 1, 10, "5", false, true},
        {"on a bound", 1, 10, "10", false, true},
        {"both bounds 0: anything", 0, 0, "-999", false, true},
        {"min 1 max 0: nothing passes", 1, 0, "5", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to succeed for the case to start afresh, which is why a refused turn ends by setting
        // both bounds to 0.
        leave();
        num->SetMinValue(c.min);
        num->SetMaxValue(c.max);
        int handled = 0, exits = 0;
        num->OnOutOfRange = c.withHandler ? ui::NotifyEvent([&](QObject* s) {
            EXPECT_EQ(s, num);
            ++handled;
        })
                                          : ui::NotifyEvent();
        num->OnExit = [&](QObject*) { ++exits; };
        enter();
        num->setText(QString::fromUtf8(c.text));
        const int beepsBefore = svc.beeper->count;
        // The results are read right after this call, so a refusal must have brought the focus
        // back before it returns.
        leave();
        if (c.passes) {
            EXPECT_EQ(QApplication::focusWidget(), other);
            EXPECT_EQ(exits, 1);
            EXPECT_EQ(svc.beeper->count, beepsBefore);
        } else {
            // A refusal keeps the focus, holds back OnExit and selects the whole text. The handler
            // takes the place of the beep; the two never come together.
            EXPECT_EQ(QApplication::focusWidget(), num);
            EXPECT_EQ(exits, 0);
            EXPECT_EQ(num->SelLength(), int(num->text().size()));
            EXPECT_EQ(handled, c.withHandler ? 1 : 0);
            EXPECT_EQ(svc.beeper->count - beepsBefore, c.withHandler ? 0 : 1);
            // Let it go for the next case.
            num->SetMinValue(0);
            num->SetMaxValue(0);
        }
        // The handler refers to this turn's counter, and the leave() of the next turn may fire
        // OnExit before a new handler is set.
        num->OnExit = nullptr;
    }
}

TEST_F(NumEditWindow, AClickIntoTheUnfocusedFieldSelectsAllButNotOnceInside)
{
    num->SetValue(12.5);
    QTest::mouseClick(num, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(QApplication::focusWidget(), num);
    EXPECT_EQ(num->SelLength(), 5);
    // The field has the focus now, so the same click only places the caret and the selection is
    // gone.
    QTest::mouseClick(num, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(num->SelLength(), 0);
}

TEST_F(NumEditWindow, EventsOfTheField)
{
    std::vector<std::string> log;
    num->OnEnter = [&](QObject*) { log.push_back("enter"); };
    num->OnExit = [&](QObject*) { log.push_back("exit"); };
    num->OnChange = [&](QObject*) { log.push_back("change"); };
    // The key comes by reference: setting it to 0 cancels it, so the '9' logs a press but no
    // change.
    num->OnKeyPress = [&](QObject*, char16_t& k) {
        log.push_back("press");
        if (k == u'9')
            k = 0; // the window's handler may cancel the key
    };
    enter();
    QTest::keyClick(num, '9');
    QTest::keyClick(num, '8');
    leave();
    // Entering logs no change, and the '8' logs one, although it replaces the selected text.
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "press", "press", "change", "exit"}));
    // Leaving does not rewrite the text to two decimals; only the painted form shows them.
    EXPECT_EQ(num->text(), QStringLiteral("8"));
}

// The letter typed as a key would be refused with a beep, but pasting passes by that filter.
// Value() then reads the digits alone.
TEST_F(NumEditWindow, PastedTextGoesInUnfiltered)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("a1b2"));
    enter();
    QTest::keyClick(num, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(num->text(), QStringLiteral("a1b2"));
    EXPECT_DOUBLE_EQ(num->Value(), 12);
}

// Needs neither window nor focus, so it stands outside the fixture, under a suite name of its own
// as gtest requires.
TEST(NumEdit, ValuesAfterCreation)
{
    TNumEdit n;
    EXPECT_EQ(n.Decimals(), 2);
    EXPECT_EQ(n.Alignment(), NumAlignment::Right);
    EXPECT_TRUE(n.ShowSeparator());
    EXPECT_EQ(n.MinValue(), 0);
    EXPECT_EQ(n.MaxValue(), 0);
    EXPECT_FALSE(n.OnOutOfRange);
    n.SetValue(2.5);
    n.SetDecimals(3);
    // Changing the decimals writes the text anew from the value, here 2.5 with three places.
    EXPECT_EQ(n.text(), QStringLiteral("2,500"));
}
