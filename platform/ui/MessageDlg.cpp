#include "platform/ui/MessageDlg.h"

#include "platform/ui/Application.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/Services.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace korva::ui {

namespace {

struct ButtonInfo {
    MsgDlgBtn button;
    ModalResult result;
    MsgCaption caption;
};

constexpr std::array<ButtonInfo, 11> kButtons{{
    {MsgDlgBtn::Yes, mrYes, MsgCaption::Yes},
    {MsgDlgBtn::No, mrNo, MsgCaption::No},
    {MsgDlgBtn::OK, mrOk, MsgCaption::OK},
    {MsgDlgBtn::Cancel, mrCancel, MsgCaption::Cancel},
    {MsgDlgBtn::Abort, mrAbort, MsgCaption::Abort},
    {MsgDlgBtn::Retry, mrRetry, MsgCaption::Retry},
    {MsgDlgBtn::Ignore, mrIgnore, MsgCaption::Ignore},
    {MsgDlgBtn::All, mrAll, MsgCaption::All},
    {MsgDlgBtn::NoToAll, mrNoToAll, MsgCaption::NoToAll},
    {MsgDlgBtn::YesToAll, mrYesToAll, MsgCaption::YesToAll},
    {MsgDlgBtn::Help, mrHelp, MsgCaption::Help},
}};

const ButtonInfo& infoOf(MsgDlgBtn b)
{
    for (const ButtonInfo& i : kButtons)
        if (i.button == b)
            return i;
    return kButtons[2];
}

QString applicationTitle()
{
    if (Application* app = Application::Instance(); app && !app->Title().isEmpty())
        return app->Title();
    return QCoreApplication::applicationName();
}

QString titleOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning: return MessageCaption(MsgCaption::Warning);
    case MsgDlgType::Error: return MessageCaption(MsgCaption::Error);
    case MsgDlgType::Information: return MessageCaption(MsgCaption::Information);
    case MsgDlgType::Confirmation: return MessageCaption(MsgCaption::Confirm);
    case MsgDlgType::Custom: break;
    }
    return applicationTitle();
}

bool has(const std::vector<MsgDlgBtn>& v, MsgDlgBtn b)
{
    return std::find(v.begin(), v.end(), b) != v.end();
}

ModalResult show(const QString& text, const QString& title, MsgDlgType type, std::vector<MsgDlgBtn> buttons,
                 int defaultIndex)
{
    if (buttons.empty())
        buttons.push_back(MsgDlgBtn::OK);
    MessageRequest r;
    r.type = type;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    for (MsgDlgBtn b : buttons)
        r.buttonCaptions << MessageCaption(infoOf(b).caption);
    if (defaultIndex < 0) {
        // OK, else Yes, else Retry is the button that Enter presses.
        for (MsgDlgBtn pref : {MsgDlgBtn::OK, MsgDlgBtn::Yes, MsgDlgBtn::Retry}) {
            auto it = std::find(buttons.begin(), buttons.end(), pref);
            if (it != buttons.end()) {
                defaultIndex = int(it - buttons.begin());
                break;
            }
        }
    }
    r.defaultButton = std::clamp(defaultIndex, 0, int(buttons.size()) - 1);
    r.escapeResult = has(buttons, MsgDlgBtn::Cancel) ? mrCancel
                     : has(buttons, MsgDlgBtn::No)   ? mrNo
                     : has(buttons, MsgDlgBtn::OK)   ? mrOk
                                                     : mrCancel;
    return Services::Messages().Show(r);
}

} // namespace

std::vector<MsgDlgBtn> ButtonsInOrder(MsgDlgButtons buttons)
{
    std::vector<MsgDlgBtn> out;
    for (const ButtonInfo& i : kButtons)
        if (buttons.testFlag(i.button))
            out.push_back(i.button);
    return out;
}

ModalResult ResultOf(MsgDlgBtn button)
{
    return infoOf(button).result;
}

ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons)
{
    return show(text, titleOf(type), type, ButtonsInOrder(buttons), -1);
}

ModalResult MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons)
{
    return MessageDlg(QString::fromStdString(text), type, buttons);
}

ModalResult MessageBox(const QString& text, const QString& title, unsigned flags)
{
    std::vector<MsgDlgBtn> buttons;
    switch (flags & 0x0Fu) {
    case mbOKCancel: buttons = {MsgDlgBtn::OK, MsgDlgBtn::Cancel}; break;
    case mbAbortRetryIgnore: buttons = {MsgDlgBtn::Abort, MsgDlgBtn::Retry, MsgDlgBtn::Ignore}; break;
    case mbYesNoCancel: buttons = {MsgDlgBtn::Yes, MsgDlgBtn::No, MsgDlgBtn::Cancel}; break;
    case mbYesNo: buttons = {MsgDlgBtn::Yes, MsgDlgBtn::No}; break;
    case mbRetryCancel: buttons = {MsgDlgBtn::Retry, MsgDlgBtn::Cancel}; break;
    default: buttons = {MsgDlgBtn::OK}; break;
    }
    MsgDlgType type = MsgDlgType::Custom;
    switch (flags & 0xF0u) {
    case mbIconError: type = MsgDlgType::Error; break;
    case mbIconQuestion: type = MsgDlgType::Confirmation; break;
    case mbIconWarning: type = MsgDlgType::Warning; break;
    case mbIconInformation: type = MsgDlgType::Information; break;
    default: break;
    }
    // Default button 2, 3 come in the next four bits (0x100, 0x200).
    const int defaultIndex = int((flags >> 8) & 0x0Fu);
    return show(text, title, type, buttons, defaultIndex);
}

void ShowMessage(const QString& text)
{
    show(text, applicationTitle(), MsgDlgType::Custom, {MsgDlgBtn::OK}, 0);
}

void ShowMessage(const std::string& text)
{
    ShowMessage(QString::fromStdString(text));
}

} // namespace korva::ui
