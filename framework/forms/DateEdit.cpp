#include "framework/forms/DateEdit.h"

#include "platform/core/SysUtils.h"

namespace korva::forms {

DateEdit::DateEdit(QWidget* parent) : ui::Edit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

bool DateEdit::IsEmpty() const
{
    return Date().value <= kNullDate;
}

TDateTime DateEdit::Date() const
{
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

} // namespace korva::forms
