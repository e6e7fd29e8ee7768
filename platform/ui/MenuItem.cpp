#include "platform/ui/MenuItem.h"

#include "platform/ui/Dispatch.h"

namespace korva::ui {

namespace {

// Enter on the keypad and the main Enter are one key to the user.
QKeyCombination normalised(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    return QKeyCombination(modifiers & ~Qt::KeypadModifier, static_cast<Qt::Key>(key));
}

} // namespace

MenuItem::MenuItem(const QString& caption, QObject* parent) : QObject(parent), caption_(caption) {}

bool MenuItem::Click()
{
    if (!OnClick)
        return true;
    NotifyEvent h = OnClick;
    return Dispatch(this, [&] { h(this); });
}

bool MenuItem::MatchesKey(int key, Qt::KeyboardModifiers modifiers) const
{
    if (shortCut_.count() != 1)
        return false;
    const QKeyCombination own = shortCut_[0];
    return normalised(own.key(), own.keyboardModifiers()) == normalised(key, modifiers);
}

} // namespace korva::ui
