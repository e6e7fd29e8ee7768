#include "platform/ui/Form.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/LangTranslator.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/SpeedButton.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace korva::ui;

TEST(LangTranslator, SwitchesCaptionsHintsAndTitlesWithTheDispatcher)
{
    LangDispatcher dispatcher;
    Form form;
    auto* view = new SpeedButton(&form);
    auto* menuItem = new MenuItem(QStringLiteral("&Sair"), &form);
    auto* translator = new LangTranslator(&form);
    translator->Add(&form, TextKind::WindowTitle, {"Relatorio", "Reporte", "Report"});
    translator->Add(view, TextKind::Caption, {"&Visualiza", "&Ver", "&View"});
    translator->Add(view, TextKind::Hint, {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"});
    translator->Add(menuItem, TextKind::Caption, {"&Sair", "&Salir"}); // no English: the first language's text

    dispatcher.SetActiveLanguage(2);
    translator->SetDispatcher(&dispatcher); // applies the active language on binding
    EXPECT_EQ(form.Caption(), QStringLiteral("Reporte"));
    EXPECT_EQ(view->Caption(), QStringLiteral("&Ver"));

    struct Case {
        int language;
        int expectedActive;
        const char* title;
        const char* caption;
        const char* hint;
        const char* menu;
    };
    const Case cases[] = {
        {3, 3, "Report", "&View", "View the report on video", "&Sair"},
        {1, 1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Sair"},
        {2, 2, "Reporte", "&Ver", "Vea el informe en video", "&Salir"},
        {7, 1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Sair"},  // no such language: Portuguese
        {0, 1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Sair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.SetActiveLanguage(c.language);
        EXPECT_EQ(dispatcher.ActiveLanguage(), c.expectedActive);
        EXPECT_EQ(form.Caption(), QString::fromUtf8(c.title));
        EXPECT_EQ(view->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(view->Hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(menuItem->Caption(), QString::fromUtf8(c.menu));
    }
}

TEST(LangTranslator, ADestroyedControlIsSkipped)
{
    LangDispatcher dispatcher;
    LangTranslator translator;
    auto* gone = new SpeedButton;
    SpeedButton kept;
    translator.Add(gone, TextKind::Caption, {"a", "b", "c"});
    translator.Add(&kept, TextKind::Caption, {"x", "y", "z"});
    translator.SetDispatcher(&dispatcher);
    delete gone;
    // The freed button is left alone (the sanitizer build would catch a write
    // to it) and the controls after it still change language.
    dispatcher.SetActiveLanguage(3);
    EXPECT_EQ(kept.Caption(), QStringLiteral("z"));
    dispatcher.SetActiveLanguage(2);
    EXPECT_EQ(kept.Caption(), QStringLiteral("y"));
}

TEST(LangDispatcher, NamesAndTheMainDispatcher)
{
    EXPECT_EQ(LangDispatcher::LanguageName(1), QStringLiteral("Portuguese"));
    EXPECT_EQ(LangDispatcher::LanguageName(2), QStringLiteral("Spanish"));
    EXPECT_EQ(LangDispatcher::LanguageName(3), QStringLiteral("English"));
    EXPECT_EQ(LangDispatcher::Main(), nullptr);
    {
        LangDispatcher first, second;
        EXPECT_EQ(LangDispatcher::Main(), &first);
        second.MakeMain();
        EXPECT_EQ(LangDispatcher::Main(), &second);
        second.SetActiveLanguage(2);
        EXPECT_EQ(MessageCaption(MsgCaption::Cancel), QStringLiteral("Cancelar"));
    }
    EXPECT_EQ(LangDispatcher::Main(), nullptr);
    EXPECT_EQ(MessageCaption(MsgCaption::Cancel), QStringLiteral("Cancel"));
}

// Qt's own dialogs (print, save, the buttons of its boxes) speak the module's
// language, from the catalogues Debian's Qt ships.
TEST(QtTranslations, QtsOwnTextsFollowTheDispatcher)
{
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    auto printRange = [] { return QCoreApplication::translate("QPrintSettingsOutput", "Print range"); };
    {
        LangDispatcher dispatcher;
        QtTranslations qt(dispatcher);
        EXPECT_TRUE(qt.InLanguage());
        EXPECT_EQ(cancel(), QStringLiteral("Cancelar"));
        EXPECT_EQ(printRange(), QStringLiteral("Intervalo de impressão"));
        dispatcher.SetActiveLanguage(3);
        EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
        dispatcher.SetActiveLanguage(2);
        EXPECT_TRUE(qt.InLanguage());
        EXPECT_EQ(cancel(), QStringLiteral("Cancelar"));
        EXPECT_NE(printRange(), QStringLiteral("Print range"));
    }
    // Gone with its owner: Qt speaks English again.
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}
