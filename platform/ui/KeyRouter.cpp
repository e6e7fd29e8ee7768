#include "platform/ui/KeyRouter.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Events.h"
#include "platform/ui/Form.h"
#include "platform/ui/PopupMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace korva::ui {

namespace {

QPointer<KeyRouter> g_router;
// The key event the router itself sends on with a replaced character; it is
// the control's to handle, not the router's again.
const QEvent* g_forwarded = nullptr;

int keyForChar(char16_t c, Qt::KeyboardModifiers& mods)
{
    switch (c) {
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 8: return Qt::Key_Backspace;
    default: break;
    }
    if (c >= 1 && c <= 26) {
        mods |= Qt::ControlModifier;
        return Qt::Key_A + (c - 1);
    }
    mods &= ~Qt::ControlModifier;
    return QChar(c).toUpper().unicode();
}

// A key event starts at the focused control and, when ignored, travels up to
// its parents; the router acts on it once, where it starts.
bool isOrigin(QWidget* receiver)
{
    QWidget* focus = QApplication::focusWidget();
    if (receiver == focus)
        return true;
    QWidget* window = receiver->window();
    if (focus && focus->window() == window)
        return false;
    // The window is not the active one (a test sending keys to a window the
    // platform never activated): its own focus child stands for the focus.
    QWidget* windowFocus = window->focusWidget();
    return windowFocus == receiver || (windowFocus == nullptr && receiver == window);
}

} // namespace

void KeyRouter::Ensure()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_router)
        return;
    g_router = new KeyRouter(app);
    app->installEventFilter(g_router);
}

char16_t KeyRouter::CharOf(const QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0; // moves the focus, never typed
    default: break;
    }
    if (mods & Qt::AltModifier)
        return 0; // Alt+letter is a mnemonic, not a character
    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char16_t>(key - Qt::Key_A + 1);
    const QString text = e->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    return (c >= 32 && c != 127) ? c : 0;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || event == g_forwarded)
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (!isOrigin(receiver))
        return false;
    return route(receiver, static_cast<QKeyEvent*>(event));
}

bool KeyRouter::route(QWidget* receiver, QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    QPointer<QWidget> target(receiver);

    if (PopupMenu::HandleShortCut(receiver, key, mods)) {
        e->accept();
        return true;
    }
    if (!target)
        return true;

    auto* form = qobject_cast<Form*>(receiver->window());
    const bool preview = form && form != receiver && form->KeyPreview();
    auto* own = dynamic_cast<KeyEventProperties*>(receiver);
    QPointer<Form> formGuard(form);

    // Key down: the window first (preview), then the control.
    int k = key;
    if (preview && form->OnKeyDown) {
        KeyEvent h = form->OnKeyDown;
        if (!Dispatch(form, [&] { h(form, k, mods); }) || k == 0)
            return true;
    }
    if (!target)
        return true;
    if (own && own->OnKeyDown) {
        KeyEvent h = own->OnKeyDown;
        if (!Dispatch(receiver, [&] { h(receiver, k, mods); }) || k == 0)
            return true;
    }
    if (!target)
        return true;

    // The typed character: the window first (preview), then the control.
    const char16_t original = CharOf(e);
    if (original == 0)
        return false;
    char16_t c = original;
    if (preview && formGuard && form->OnKeyPress) {
        KeyPressEvent h = form->OnKeyPress;
        if (!Dispatch(form, [&] { h(form, c); }) || c == 0)
            return true;
    }
    if (!target)
        return true;
    if (own && own->OnKeyPress) {
        KeyPressEvent h = own->OnKeyPress;
        if (!Dispatch(receiver, [&] { h(receiver, c); }) || c == 0)
            return true;
    }
    if (!target || c == original)
        return !target;

    // A handler replaced the character: the control gets the new one.
    Qt::KeyboardModifiers newMods = mods;
    const int newKey = keyForChar(c, newMods);
    QKeyEvent forwarded(QEvent::KeyPress, newKey, newMods, QString(QChar(c)), e->isAutoRepeat());
    const QEvent* previous = g_forwarded;
    g_forwarded = &forwarded;
    QCoreApplication::sendEvent(receiver, &forwarded);
    g_forwarded = previous;
    e->accept();
    return true;
}

} // namespace korva::ui
