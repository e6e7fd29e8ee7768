/*
 * Checks what Dispatch does with the outcome of the function it runs: true when it finishes, false
 * when it throws. A korva exception goes to the application's OnException if one is set; other
 * exceptions, and a handler that itself throws, end in the default error box; Abort shows nothing.
 * TestServices stands in for the real message boxes and records each request in
 * svc.messages->shown, which the tests count and inspect.
 */
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/SpeedButton.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace korva::ui;
using korva::test::TestServices;

namespace {

// Holds what an OnException handler received, so that the test can compare it after Dispatch has
// returned.
struct Caught {
    QObject* sender = nullptr;
    std::string message;
    int calls = 0;
};

} // namespace

TEST(Dispatch, SilentAbortShowsNothingAndReportsFailure)
{
    TestServices svc;
    Application app;
    Caught c;
    // The handler only counts: an Abort must bypass it as well as the error box, yet still make
    // Dispatch return false.
    app.OnException = [&](QObject*, const korva::Exception&) { ++c.calls; };
    QObject sender;
    EXPECT_FALSE(Dispatch(&sender, [] { korva::Abort(); }));
    EXPECT_EQ(c.calls, 0);
    EXPECT_TRUE(svc.messages->shown.empty());
}

TEST(Dispatch, ModuleExceptionGoesToTheInstalledHandlerWithTheSender)
{
    TestServices svc;
    Application app;
    Caught c;
    app.OnException = [&](QObject* s, const korva::Exception& e) {
        c.sender = s;
        c.message = e.Message();
        ++c.calls;
    };
    QObject sender;
    EXPECT_FALSE(Dispatch(&sender, [] { throw korva::EDatabaseError("ORA-00942: table or view does not exist"); }));
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.sender, &sender);
    EXPECT_EQ(c.message, "ORA-00942: table or view does not exist");
    // Once the handler has taken the exception, the default box must not appear as well.
    EXPECT_TRUE(svc.messages->shown.empty());
}

TEST(Dispatch, WithoutHandlerOrForeignExceptionsTheDefaultErrorBoxShows)
{
    struct Case {
        const char* name;
        bool withApplication;
        std::function<void()> body;
        QString expectedText;
    };
    // The first case runs with no Application object at all, so the default box must not depend on
    // one. The last throws a plain int, which carries no text and therefore gets a fixed message.
    const std::vector<Case> cases = {
        {"module exception, no application object", false, [] { throw korva::Exception("falhou"); }, "falhou"},
        {"module exception, application without handler", true, [] { throw korva::EConvertError("'x' is not a valid integer value"); },
         "'x' is not a valid integer value"},
        {"standard exception", true, [] { throw std::runtime_error("disco cheio"); }, "disco cheio"},
        {"anything else", true, [] { throw 42; }, "Unknown exception"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Fresh services for each case keep the count of boxes at one. They are declared before
        // the application, so they outlive it.
        TestServices svc;
        std::unique_ptr<Application> app;
        if (tc.withApplication)
            app = std::make_unique<Application>();
        EXPECT_FALSE(Dispatch(nullptr, tc.body));
        ASSERT_EQ(svc.messages->shown.size(), 1u);
        EXPECT_EQ(svc.messages->shown[0].type, MsgDlgType::Error);
        EXPECT_EQ(svc.messages->shown[0].text, tc.expectedText);
        EXPECT_EQ(svc.messages->shown[0].buttons, std::vector<MsgDlgBtn>{MsgDlgBtn::OK});
    }
}

TEST(Dispatch, StandardExceptionsNeverReachTheModuleHandler)
{
    TestServices svc;
    Application app;
    int calls = 0;
    // OnException takes a korva::Exception, so a standard exception has nothing to hand it and
    // goes to the box.
    app.OnException = [&](QObject*, const korva::Exception&) { ++calls; };
    EXPECT_FALSE(Dispatch(nullptr, [] { throw std::logic_error("x"); }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(svc.messages->shown.size(), 1u);
}

TEST(Dispatch, AFailingHandlerGetsTheDefaultBoxAndAnAbortInsideItStaysQuiet)
{
    TestServices svc;
    Application app;
    app.OnException = [](QObject*, const korva::Exception&) { throw std::runtime_error("sem conexão"); };
    EXPECT_FALSE(Dispatch(nullptr, [] { throw korva::Exception("a"); }));
    ASSERT_EQ(svc.messages->shown.size(), 1u);
    // The box shows the handler's own failure, "sem conexão", and not the "a" that was thrown
    // first.
    EXPECT_EQ(svc.messages->shown[0].text, "sem conexão");

    app.OnException = [](QObject*, const korva::Exception&) { korva::Abort(); };
    EXPECT_FALSE(Dispatch(nullptr, [] { throw korva::Exception("b"); }));
    // Still the one box from the first half: an Abort inside the handler adds none.
    EXPECT_EQ(svc.messages->shown.size(), 1u);
}

TEST(Dispatch, HandlerThatRunsToItsEndReportsSuccess)
{
    int ran = 0;
    EXPECT_TRUE(Dispatch(nullptr, [&] { ++ran; }));
    // An empty function counts as success, so an event without a handler is no error; ran
    // therefore stays at 1.
    EXPECT_TRUE(Dispatch(nullptr, nullptr));
    EXPECT_EQ(ran, 1);
}

TEST(Dispatch, AButtonClickThatThrowsDoesNotEscapeIntoQt)
{
    TestServices svc;
    SpeedButton b;
    b.OnClick = [](QObject*) { throw std::runtime_error("boom"); };
    // Both ways of clicking must catch the exception, since Qt does not support exceptions thrown
    // through its signal delivery. Each call adds one box, which makes two.
    b.click(); // through Qt's clicked signal
    b.Click();
    EXPECT_EQ(svc.messages->shown.size(), 2u);
}
