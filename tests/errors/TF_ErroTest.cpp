/*
 * Checks what the error dialog shows the user for a given error and what it keeps as the technical
 * text. Translate does not return until the dialog is closed, so the helper queues its checks on a
 * timer beforehand, and they run, and close the dialog, from inside that call. What must outlast
 * the dialog, such as the technical text and the modal result, is checked after it returns.
 */
#include "framework/errors/TF_Erro.h"
#include "platform/core/Exception.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "tests/support/TestServices.h"
#include "tests/support/ModuleFixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace korva;

namespace {

class ErrorDialog : public ::testing::Test {
protected:
    // Destroyed in reverse order, so the dialog goes before the module and the services.
    test::ModuleFixture fx;
    test::TestServices services;
    errors::TF_Erro dialog{nullptr};

    // Translates an error; `whileShown` runs with the dialog on screen and must close it.
    void translate(const std::string& message, std::function<void()> whileShown)
    {
        // Stays false if the dialog never appears, since QTRY_VERIFY then leaves the lambda early.
        // Capturing it by reference works because Translate blocks until the timer has run.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(dialog.isVisible());
            whileShown();
            ran = true;
        });
        dialog.Translate(nullptr, Exception(message));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dialog.isVisible());
    }
};

TEST_F(ErrorDialog, ShowsTheServerMessageAndKeepsTheTechnicalText)
{
    const std::string tecnica = "ORA-20001: Saldo insuficiente para a baixa\nORA-06512: at line 3";
    translate(tecnica, [&] {
        // Both the "ORA-20001: " prefix and the whole ORA-06512 line are dropped from the display.
        EXPECT_EQ(dialog.Memo1->Text(), QStringLiteral("Saldo insuficiente para a baixa"));
        dialog.SpeedButton1->Click();
    });
    EXPECT_EQ(dialog.MensagemTecnica(), tecnica);
    EXPECT_EQ(dialog.GetModalResult(), ui::mrOk);
}

TEST_F(ErrorDialog, CopiesFiveLinesEachEndingInCrLf)
{
    translate("ORA-20005: Cliente bloqueado", [&] {
        dialog.Copiarinformaestcnicas1->Click();
        dialog.SpeedButton1->Click();
    });
    // The third of the five lines is the empty one between the two sections.
    EXPECT_EQ(services.clipboard->text,
              QStringLiteral("****** Mensagem Exibida ******\r\nCliente bloqueado\r\n\r\n"
                             "****** Mensagem Técnica ******\r\nORA-20005: Cliente bloqueado\r\n"));
}

TEST_F(ErrorDialog, TheSecondErrorReplacesTheFirst)
{
    translate("ORA-20001: primeiro", [&] { dialog.SpeedButton1->Click(); });
    translate("ORA-20002: segundo", [&] {
        EXPECT_EQ(dialog.Memo1->Text(), QStringLiteral("segundo"));
        dialog.SpeedButton1->Click();
    });
    EXPECT_EQ(dialog.MensagemTecnica(), "ORA-20002: segundo");
}

TEST_F(ErrorDialog, EnterInTheMemoClosesIt)
{
    translate("ORA-00001: unique constraint (KORVA.PK) violated", [&] {
        EXPECT_FALSE(dialog.Memo1->Text().isEmpty());
        dialog.Memo1->setFocus();
        QTest::keyClick(dialog.Memo1, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.GetModalResult(), ui::mrOk);
}

TEST_F(ErrorDialog, AMarkerInLowerCaseIsTranslatedLikeAnyOther)
{
    translate("ORA-20010: falha ctb_online na integração", [&] {
        EXPECT_EQ(dialog.Memo1->Text(), QStringLiteral("falha ctb_online na integração"));
        dialog.SpeedButton1->Click();
    });
}

TEST_F(ErrorDialog, UnknownTextsComeBackUnchanged)
{
    // Without an ORA code there is nothing to strip.
    translate("Arquivo não encontrado", [&] {
        EXPECT_EQ(dialog.Memo1->Text(), QStringLiteral("Arquivo não encontrado"));
        dialog.SpeedButton1->Click();
    });
}

TEST_F(ErrorDialog, WhenTheTranslationFailsTheOwnTextIsShown)
{
    // The fault hits the server routine that translates, so the dialog falls back to the raw text,
    // prefix included.
    fx.SetFault("korva.pkg_erro.mensagem_erro", "ORA-03113: end-of-file on communication channel");
    translate("ORA-20001: Saldo insuficiente", [&] {
        EXPECT_EQ(dialog.Memo1->Text(), QStringLiteral("ORA-20001: Saldo insuficiente"));
        dialog.SpeedButton1->Click();
    });
    fx.ClearFault();
}

} // namespace
