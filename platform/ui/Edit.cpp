#include "platform/ui/Edit.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/FocusMove.h"
#include "platform/ui/KeyRouter.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace korva::ui {

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
    KeyRouter::Ensure();
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) {
            NotifyEvent h = OnChange;
            Dispatch(this, [&] { h(this); });
        }
    });
}

int Edit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int Edit::SelLength() const
{
    return hasSelectedText() ? int(selectedText().size()) : 0;
}

void Edit::runEnter()
{
    if (OnEnter) {
        NotifyEvent h = OnEnter;
        Dispatch(this, [&] { h(this); });
    }
}

void Edit::runExit()
{
    if (OnExit) {
        NotifyEvent h = OnExit;
        Dispatch(this, [&] { h(this); });
    }
}

void Edit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (enterExit_.FocusIn())
        runEnter();
}

void Edit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (enterExit_.FocusOut(e))
        runExit();
}

void Edit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) {
        NotifyEvent h = OnClick;
        Dispatch(this, [&] { h(this); });
    }
}

} // namespace korva::ui
