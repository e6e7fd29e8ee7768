/*
 * Checks which box the message functions ask for, without showing one: TestServices records each
 * request with its title, text, buttons, captions, default and Esc result, and returns a queued
 * answer when there is one. MessageDlg takes a type and a set of buttons and words them in the
 * active language; MessageBox takes flags and the caller's own title. The expected lists depend on
 * order, both among the buttons and among the types.
 */
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/MessageDlg.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

using namespace korva::ui;
using korva::test::TestServices;

TEST(MessageDlg, TitlesAndButtonCaptionsFollowTheActiveLanguage)
{
    TestServices svc;
    LangDispatcher dispatcher;
    // Makes this dispatcher the one whose active language the boxes follow, so it must come before
    // the first MessageDlg.
    dispatcher.MakeMain();
    const MsgDlgButtons all = MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::OK | MsgDlgBtn::Cancel | MsgDlgBtn::Abort |
                              MsgDlgBtn::Retry | MsgDlgBtn::Ignore | MsgDlgBtn::All | MsgDlgBtn::NoToAll |
                              MsgDlgBtn::YesToAll | MsgDlgBtn::Help;
    // Captions are listed in the order in which the box lays out its buttons, the same order as
    // the flags above.
    const QStringList english = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore",
                                 "&All", "N&o to All", "Yes to &All", "&Help"};
    const QStringList spanish = {"&Sí", "&No", "OK", "Cancelar", "&Abortar", "&Reintente", "&Pasar por alto",
                                 "&Todo", "N&o a todo", "Sí &a todo", "&Ayudar"};
    struct Case {
        int language;
        QStringList titles; // warning, error, information, confirmation
        QStringList buttons;
    };
    // Language 3 expects the same texts as language 1; only language 2 has its own.
    const Case cases[] = {
        {1, {"Warning", "Error", "Information", "Confirm"}, english},
        {2, {"Advertencia", "Error", "Información", "Confirmar"}, spanish},
        {3, {"Warning", "Error", "Information", "Confirm"}, english},
    };
    // This order must match the titles in each case, since one index serves both.
    const MsgDlgType types[] = {MsgDlgType::Warning, MsgDlgType::Error, MsgDlgType::Information, MsgDlgType::Confirmation};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.SetActiveLanguage(c.language);
        // Without this the second language would find 8 requests instead of 4, and the indexes
        // would point at the first language's boxes.
        svc.messages->shown.clear();
        for (MsgDlgType t : types)
            MessageDlg(QStringLiteral("texto"), t, all);
        ASSERT_EQ(svc.messages->shown.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(svc.messages->shown[i].title, c.titles[i]);
            EXPECT_EQ(svc.messages->shown[i].buttonCaptions, c.buttons);
            EXPECT_EQ(svc.messages->shown[i].text, QStringLiteral("texto"));
        }
    }
}

TEST(MessageDlg, ResultsAndDefaultsOfTheBoxes)
{
    TestServices svc;
    // With no answer queued, the expected result is that of the default button, Yes.
    EXPECT_EQ(MessageDlg(QStringLiteral("?"), MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No), mrYes);
    svc.messages->answers.push_back(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("?"), MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No), mrNo);
    // The reference points into the recorded list, so it is used only before the next box adds to
    // it.
    const MessageRequest& yesNo = svc.messages->shown.back();
    EXPECT_EQ(yesNo.buttons, (std::vector<MsgDlgBtn>{MsgDlgBtn::Yes, MsgDlgBtn::No}));
    // An index into the buttons, so 0 is Yes. Esc gives mrNo, as there is no Cancel to stand for
    // it.
    EXPECT_EQ(yesNo.defaultButton, 0);
    EXPECT_EQ(yesNo.escapeResult, mrNo);

    EXPECT_EQ(MessageDlg(QStringLiteral("!"), MsgDlgType::Warning, MsgDlgBtn::OK), mrOk);
    EXPECT_EQ(svc.messages->shown.back().type, MsgDlgType::Warning);
    // With OK as the only button, Esc gives the same result as pressing it.
    EXPECT_EQ(svc.messages->shown.back().escapeResult, mrOk);
}

TEST(MessageDlg, MessageBoxFlagsGiveButtonsIconAndTheCallersTitle)
{
    TestServices svc;
    struct Case {
        unsigned flags;
        std::vector<MsgDlgBtn> buttons;
        MsgDlgType type;
        int defaultButton;
    };
    // Without an icon flag the type is Custom. Only the case with 0x100u expects default 1, which
    // is No; the others start at 0.
    const Case cases[] = {
        {mbOK, {MsgDlgBtn::OK}, MsgDlgType::Custom, 0},
        {mbOKCancel | mbIconWarning, {MsgDlgBtn::OK, MsgDlgBtn::Cancel}, MsgDlgType::Warning, 0},
        {mbYesNo | mbIconQuestion | 0x100u, {MsgDlgBtn::Yes, MsgDlgBtn::No}, MsgDlgType::Confirmation, 1},
        {mbAbortRetryIgnore | mbIconError, {MsgDlgBtn::Abort, MsgDlgBtn::Retry, MsgDlgBtn::Ignore}, MsgDlgType::Error, 0},
        {mbYesNoCancel | mbIconInformation, {MsgDlgBtn::Yes, MsgDlgBtn::No, MsgDlgBtn::Cancel}, MsgDlgType::Information, 0},
        {mbRetryCancel, {MsgDlgBtn::Retry, MsgDlgBtn::Cancel}, MsgDlgType::Custom, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        MessageBox(QStringLiteral("corpo"), QStringLiteral("Título"), c.flags);
        const MessageRequest& r = svc.messages->shown.back();
        EXPECT_EQ(r.title, QStringLiteral("Título"));
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.defaultButton, c.defaultButton);
    }
    // The std::string overload must carry the accented letter over into the QString unharmed, and
    // offers only OK.
    ShowMessage(std::string("só texto"));
    EXPECT_EQ(svc.messages->shown.back().text, QStringLiteral("só texto"));
    EXPECT_EQ(svc.messages->shown.back().buttons, std::vector<MsgDlgBtn>{MsgDlgBtn::OK});
}
