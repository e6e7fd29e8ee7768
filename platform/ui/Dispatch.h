#pragma once
// The one place where every event handler of the module's windows runs, so that
// no exception ever reaches Qt's event loop.
#include <QObject>

#include <functional>
#include <string>

namespace korva::ui {

// Runs the handler. A silent abort (korva::EAbort) ends it quietly; an exception
// of the module's base goes to the application object's exception handler when
// one is installed, else to the default error box; anything else gets the
// default error box. Returns true when the handler ran to its end (or there was
// none), false when an exception ended it: a caller that must stop the rest of
// its work after a failed handler (a menu shortcut, a key) reads it.
bool Dispatch(QObject* sender, const std::function<void()>& handler) noexcept;

// The default error box: an error icon, the message and an OK button. Never throws.
void ShowDefaultError(const std::string& message) noexcept;

} // namespace korva::ui
