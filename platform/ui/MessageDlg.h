#pragma once
// The standard message boxes. Their title and button captions follow the active
// language of the main translation dispatcher (LangDispatcher::Main()); they are
// shown through the message service (Services::Messages()).
#include "platform/ui/ModalResult.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace korva::ui {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum class MsgDlgBtn : unsigned {
    Yes = 1u << 0,
    No = 1u << 1,
    OK = 1u << 2,
    Cancel = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
};
Q_DECLARE_FLAGS(MsgDlgButtons, MsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgDlgButtons)

// The buttons of a set, in the order they stand in the box.
std::vector<MsgDlgBtn> ButtonsInOrder(MsgDlgButtons buttons);
ModalResult ResultOf(MsgDlgBtn button);

// A box with the type's icon and title and the given buttons; returns the
// result of the button pressed (mrCancel, or mrNo / mrOk when there is no
// Cancel, when the box is closed otherwise).
ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);
ModalResult MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons);

// The system's message box flags: buttons in the low four bits, icon in the next four.
enum MessageBoxFlag : unsigned {
    mbOK = 0x0,
    mbOKCancel = 0x1,
    mbAbortRetryIgnore = 0x2,
    mbYesNoCancel = 0x3,
    mbYesNo = 0x4,
    mbRetryCancel = 0x5,
    mbIconError = 0x10,
    mbIconQuestion = 0x20,
    mbIconWarning = 0x30,
    mbIconInformation = 0x40,
};
// A box with a title of the caller's; returns the result of the button pressed
// (the same numbers as ModalResult: 1 OK, 2 Cancel, ... 7 No).
ModalResult MessageBox(const QString& text, const QString& title, unsigned flags);

// Just the text and an OK button; the title is the application's.
void ShowMessage(const QString& text);
void ShowMessage(const std::string& text);

} // namespace korva::ui
