#pragma once
// The module's error dialog: the server turns the exception's text into a
// readable message, which is shown; the original text is kept for support
// and can be copied together with the message.
#include "platform/core/Exception.h"
#include "platform/ui/Form.h"

#include <string>

class QLabel;

namespace korva::ui {
class Memo;
class PopupMenu;
class MenuItem;
class SpeedButton;
} // namespace korva::ui

namespace korva::errors {

class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QObject* owner = nullptr);

    QLabel* Image1;
    QLabel* Image2;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;

    // The application's exception handler. An error of the online posting
    // (its text carries CTB_ONLINE) goes to the inconsistency list instead of
    // the dialog; a failure of that list's path leaves the handler.
    void Translate(QObject* sender, const Exception& e);
    void SpeedButton1Click(QObject* sender);
    void Copiarinformaestcnicas1Click(QObject* sender);

    const std::string& MensagemTecnica() const { return sMensagemTecnica; }
    // The text the copy command puts on the clipboard.
    QString TextoCopiado() const;

private:
    std::string sMensagemTecnica;
};

// The module-wide variable of the error dialog.
extern TF_Erro* F_Erro;

} // namespace korva::errors
