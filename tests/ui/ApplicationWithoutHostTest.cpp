// Runs without a Qt application object of its own, as a host without Qt would.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace korva::ui;

TEST(ApplicationWithoutHost, CreatesQtsApplicationObjectAndDestroysItLast)
{
    // Qt picks its platform plugin while QApplication is being constructed, so the variable must
    // be set before that. A value already present is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    bool destroyedWhileQtLived = false;
    {
        Application app(QStringLiteral("Balanço"));
        EXPECT_TRUE(app.CreatedQtApplication());
        ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
        auto* form = app.CreateForm<Form>(&app);
        // Widgets need a living QApplication until they are gone, so the flag is taken from inside
        // the form's own destruction.
        form->OnDestroy = [&](QObject*) { destroyedWhileQtLived = QCoreApplication::instance() != nullptr; };
        form->Show();
    }
    EXPECT_TRUE(destroyedWhileQtLived);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}
