#include "platform/ui/Memo.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/FocusMove.h"
#include "platform/ui/KeyRouter.h"

namespace korva::ui {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    KeyRouter::Ensure();
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange) {
            NotifyEvent h = OnChange;
            Dispatch(this, [&] { h(this); });
        }
    });
}

QStringList Memo::Lines() const
{
    QString text = toPlainText();
    if (text.isEmpty())
        return {};
    // A final line break ends the last line; it does not start another.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void Memo::SetLines(const QStringList& lines)
{
    setPlainText(lines.join(QLatin1Char('\n')));
}

void Memo::AddLine(const QString& line)
{
    QStringList l = Lines();
    l << line;
    SetLines(l);
}

void Memo::SetWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void Memo::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    if (enterExit_.FocusIn() && OnEnter) {
        NotifyEvent h = OnEnter;
        Dispatch(this, [&] { h(this); });
    }
}

void Memo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (enterExit_.FocusOut(e) && OnExit) {
        NotifyEvent h = OnExit;
        Dispatch(this, [&] { h(this); });
    }
}

} // namespace korva::ui
