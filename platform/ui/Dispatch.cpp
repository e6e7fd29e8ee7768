#include "platform/ui/Dispatch.h"

#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDlg.h"

#include <exception>

namespace korva::ui {

void ShowDefaultError(const std::string& message) noexcept
{
    try {
        MessageDlg(QString::fromStdString(message), MsgDlgType::Error, MsgDlgBtn::OK);
    } catch (...) {
        // The box itself failed; there is nowhere left to report it, and it
        // must not reach the event loop.
    }
}

bool Dispatch(QObject* sender, const std::function<void()>& handler) noexcept
{
    if (!handler)
        return true;
    try {
        handler();
        return true;
    } catch (const korva::EAbort&) {
        // The validation already told the user.
    } catch (const korva::Exception& e) {
        if (Application* app = Application::Instance())
            app->HandleException(sender, e);
        else
            ShowDefaultError(e.Message());
    } catch (const std::exception& e) {
        ShowDefaultError(e.what());
    } catch (...) {
        ShowDefaultError("Unknown exception");
    }
    return false;
}

} // namespace korva::ui
