/*
 * Checks ownership in Application: whether it borrows an existing Qt application object, in which
 * order it frees what it owns, and what happens when a window goes early or belongs to another
 * window. Tracked logs its destruction and TrackedForm its create and destroy events, so the
 * expected order can be written as a list of strings. The final test covers the regional settings,
 * which are shared state and therefore saved and restored.
 */
#include "platform/core/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/RegionalSettings.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korva::ui;

namespace {

// The log is held by reference and written in the destructor, so it must be declared before the
// Application that owns the object.
struct Tracked {
    Tracked(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    ~Tracked() { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};

class TrackedForm : public Form {
public:
    TrackedForm(QObject* owner, std::vector<std::string>* log, std::string name)
        : Form(owner), log_(log), name_(std::move(name))
    {
        // Assigning the events in the constructor is early enough, because OnCreate runs after it;
        // the "create" entries in the expected logs depend on that.
        OnCreate = [this](QObject*) { log_->push_back("create " + name_); };
        OnDestroy = [this](QObject*) { log_->push_back("destroy " + name_); };
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

} // namespace

TEST(Application, UsesTheHostsQtApplicationWhenThereIsOne)
{
    // The test program must already have a Qt application object. Application then uses that one
    // and leaves it alive.
    QCoreApplication* before = QCoreApplication::instance();
    ASSERT_NE(before, nullptr);
    {
        Application app(QStringLiteral("Balanço"));
        EXPECT_FALSE(app.CreatedQtApplication());
        EXPECT_EQ(QCoreApplication::instance(), before);
        EXPECT_EQ(Application::Instance(), &app);
    }
    EXPECT_EQ(QCoreApplication::instance(), before);
    EXPECT_EQ(Application::Instance(), nullptr);
}

TEST(Application, FreesWhatItOwnsNewestFirst)
{
    std::vector<std::string> log;
    {
        Application app;
        app.Own(std::make_unique<Tracked>(log, "first"));
        auto* form = app.CreateForm<TrackedForm>(&app, &log, std::string("window"));
        app.Own(std::make_unique<Tracked>(log, "last"));
        EXPECT_TRUE(app.Owns(form));
        EXPECT_EQ(app.OwnedObjects().size(), 3u);
    }
    // Ownership was taken in the order first, window, last, so leaving the scope frees last,
    // window, first. The "create window" entry leads because it was logged while the form was
    // being made.
    EXPECT_EQ(log, (std::vector<std::string>{"create window", "last", "destroy window", "first"}));
}

TEST(Application, FreeInTheOwnersOrderThenNothingIsLeft)
{
    std::vector<std::string> log;
    Application app;
    auto* a = app.Own(std::make_unique<Tracked>(log, "a"));
    auto* b = app.Own(std::make_unique<Tracked>(log, "b"));
    auto* c = app.Own(std::make_unique<Tracked>(log, "c"));
    for (const void* p : {static_cast<const void*>(a), static_cast<const void*>(b), static_cast<const void*>(c)})
        app.Free(p);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    app.Free(a); // already gone: nothing happens
    app.Free(nullptr);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(app.OwnedObjects().empty());
}

TEST(Application, AWindowFreedElsewhereLeavesTheListWithoutItAndIsNotFreedTwice)
{
    std::vector<std::string> log;
    Application app;
    QPointer<TrackedForm> form = app.CreateForm<TrackedForm>(&app, &log, std::string("w"));
    form->Release();
    // No event loop runs in this test, so the deletion left pending by Release has to be delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(app.OwnedObjects().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"create w", "destroy w"}));
}

TEST(Application, AWindowOwnedByAnotherGoesWithIt)
{
    std::vector<std::string> log;
    Application app;
    auto* parent = app.CreateForm<TrackedForm>(&app, &log, std::string("parent"));
    // The owner here is the parent form, so the application does not list the child, although it
    // is still a top-level window.
    QPointer<TrackedForm> child = app.CreateForm<TrackedForm>(parent, &log, std::string("child"));
    EXPECT_FALSE(app.Owns(child.data()));
    EXPECT_TRUE(child->isWindow());
    app.Free(parent);
    EXPECT_TRUE(child.isNull());
}

TEST(Application, MainWindowHandleIsMadeOnceAndKept)
{
    Application app;
    QWidget* h = app.MainWindowHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(app.MainWindowHandle(), h);
}

TEST(RegionalSettings, SeparatorsComeFromTheLocaleAndTheNeutralLocaleMeansBrazil)
{
    const korva::FormatSettings saved = korva::Settings();
    struct Case {
        QLocale locale;
        char decimal;
        char thousand;
    };
    // The neutral C locale expects the same separators as Brazil, and the date format stays the
    // same even for the American locale.
    const Case cases[] = {
        {QLocale::c(), ',', '.'},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), ',', '.'},
        {QLocale(QLocale::English, QLocale::UnitedStates), '.', ','},
        {QLocale(QLocale::German, QLocale::Germany), ',', '.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        ApplyRegionalSettings(c.locale);
        EXPECT_EQ(korva::Settings().decimalSeparator, c.decimal);
        EXPECT_EQ(korva::Settings().thousandSeparator, c.thousand);
        EXPECT_EQ(korva::Settings().shortDateFormat, "dd/mm/yyyy");
    }
    // A failed EXPECT does not leave the test, so this line is still reached; without it later
    // tests would inherit the last case's settings.
    korva::Settings() = saved;
}
