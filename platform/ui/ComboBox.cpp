#include "platform/ui/ComboBox.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/FocusMove.h"
#include "platform/ui/KeyRouter.h"

namespace korva::ui {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    KeyRouter::Ensure();
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange) {
            NotifyEvent h = OnChange;
            Dispatch(this, [&] { h(this); });
        }
    });
}

QStringList ComboBox::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void ComboBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

void ComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    if (enterExit_.FocusIn() && OnEnter) {
        NotifyEvent h = OnEnter;
        Dispatch(this, [&] { h(this); });
    }
}

void ComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (enterExit_.FocusOut(e) && OnExit) {
        NotifyEvent h = OnExit;
        Dispatch(this, [&] { h(this); });
    }
}

} // namespace korva::ui
