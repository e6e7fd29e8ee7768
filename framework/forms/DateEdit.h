#pragma once
// A date field with masked input (dd/mm/yyyy). Empty or incomplete, it holds
// the large negative value that the period check reads as "not entered".
// A date that does not exist (31/02/2024) is refused when the focus leaves:
// a warning, and the focus stays in the field.
#include "platform/core/DateTime.h"
#include "platform/ui/Edit.h"

namespace korva::forms {

class DateEdit : public ui::Edit {
    Q_OBJECT
public:
    // The value of an empty date field.
    static constexpr double kNullDate = -700000.0;

    explicit DateEdit(QWidget* parent = nullptr);

    // The typed date, or kNullDate when the field is empty or holds no valid day.
    TDateTime Date() const;
    void SetDate(TDateTime date); // kNullDate or less clears the field
    bool IsEmpty() const;
    // Nothing typed at all (the mask's blanks only).
    bool IsBlank() const;

    // Passes an empty field or a real date. Anything else (31/02/2024, a date
    // half typed) gets the warning, the focus back and all its text selected.
    bool CheckDate();

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

} // namespace korva::forms
