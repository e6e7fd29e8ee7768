#pragma once
// Delivers each key to the module's windows in their order, before the focused
// control sees it:
//   1. context-menu shortcuts, from the focused control outward to its window
//      (the nearest menu with an enabled entry for the key wins; the key stops);
//   2. key down: the window's OnKeyDown when it has key preview, then the
//      control's own OnKeyDown;
//   3. the typed character: the window's OnKeyPress (key preview), then the
//      control's OnKeyPress; either may swallow it (0) or replace it;
//   4. the control, with the character as the handlers left it.
// Any handler failing (an exception, a silent abort) ends the key there.
// Installed once on the Qt application object by the first window or control.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace korva::ui {

class KeyRouter : public QObject {
    Q_OBJECT
public:
    // Installs the router if it is not installed yet (needs a Qt application object).
    static void Ensure();

    // The character a key event types, as the module's handlers see it: Enter 13,
    // Esc 27, Backspace 8, Ctrl+letter 1..26, printable text; 0 for none.
    static char16_t CharOf(const QKeyEvent* e);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyRouter(QObject* parent) : QObject(parent) {}
    bool route(QWidget* receiver, QKeyEvent* e);
};

} // namespace korva::ui
