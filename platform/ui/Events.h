#pragma once
// Event properties of the module's windows and controls. A handler is a plain
// public member so that a base window can read what a derived window bound and
// bind something else in its place (the report window's click guard does so).
#include <QObject>
#include <Qt>

#include <functional>
#include <utility>

namespace korva::ui {

using NotifyEvent = std::function<void(QObject* sender)>;
// A typed character; set it to 0 to swallow it, or to another character to
// have that one typed instead.
using KeyPressEvent = std::function<void(QObject* sender, char16_t& key)>;
// A key going down, with Qt's key code; set the key to 0 to swallow it.
using KeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

// What a window does when it closes.
enum class CloseAction { None, Hide, Free, Minimize };
using CloseEvent = std::function<void(QObject* sender, CloseAction& action)>;

// Binds a member function as a handler: OnClick = Bind(this, &MyForm::B_SairClick).
template <class T, class R, class... A>
auto Bind(T* object, R (T::*method)(A...))
{
    return [object, method](A... args) { (object->*method)(std::forward<A>(args)...); };
}

// The key events a control offers besides the window's key preview. The key
// router (KeyRouter) runs them, in the window's order, before the control sees
// the key.
struct KeyEventProperties {
    KeyEvent OnKeyDown;
    KeyPressEvent OnKeyPress;

protected:
    ~KeyEventProperties() = default;
};

} // namespace korva::ui
