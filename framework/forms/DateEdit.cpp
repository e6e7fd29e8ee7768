#include "framework/forms/DateEdit.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/FocusMove.h"
#include "platform/ui/MessageDlg.h"

namespace korva::forms {

DateEdit::DateEdit(QWidget* parent) : ui::Edit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

bool DateEdit::IsEmpty() const
{
    return Date().value <= kNullDate;
}

bool DateEdit::IsBlank() const
{
    // The mask's separators stay in the text of an empty field.
    for (QChar c : text())
        if (c != QLatin1Char('/') && !c.isSpace())
            return false;
    return true;
}

TDateTime DateEdit::Date() const
{
    // A year half typed would read as a year of the first century.
    if (!hasAcceptableInput())
        return TDateTime(kNullDate);
    const auto d = TryStrToDate(text().toStdString());
    return d ? *d : TDateTime(kNullDate);
}

void DateEdit::SetDate(TDateTime date)
{
    if (date.value <= kNullDate) {
        clear();
        return;
    }
    setText(QString::fromStdString(FormatDateTime("dd/mm/yyyy", date)));
}

bool DateEdit::CheckDate()
{
    if (IsBlank() || !IsEmpty())
        return true;
    // The text as the user sees it, the mask's blanks included.
    ui::MessageDlg(QStringLiteral("ATENÇÃO: %1 não é uma data válida.").arg(displayText()), ui::MsgDlgType::Warning,
                   ui::MsgDlgBtn::OK);
    ui::ReturnFocus(this);
    selectAll();
    return false;
}

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    if (ui::IsFocusReturning() || !ui::IsFocusMoveWithinWindow(e)) {
        // Another field taking its focus back, the window losing activation or
        // a menu opening: the user is not leaving the field for another one.
        QLineEdit::focusOutEvent(e);
        return;
    }
    if (!CheckDate())
        return; // the focus is back here; the exit event does not run
    ui::Edit::focusOutEvent(e);
}

} // namespace korva::forms
