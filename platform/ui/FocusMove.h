#pragma once
// When a control's enter and exit events run. Enter: the control becomes the
// focused control of its window (also when the window is first activated with
// it); exit: the focus moves from it to another control. The window being
// deactivated and activated again, or a menu opening, is neither; and a control
// that was never entered is never left.
#include <QFocusEvent>
#include <QWidget>

namespace korva::ui {

inline bool IsFocusMoveWithinWindow(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

// A control that refuses to be left (a value out of range, an impossible date)
// takes the focus back. While it does, the control that had just received
// the focus loses it again without checks of its own: two fields refusing
// in turn would otherwise pass the focus, and their warnings, back and forth.
inline bool& FocusReturningFlag()
{
    static bool returning = false;
    return returning;
}
inline bool IsFocusReturning() { return FocusReturningFlag(); }
inline void ReturnFocus(QWidget* control)
{
    if (control->hasFocus())
        return;
    FocusReturningFlag() = true;
    control->setFocus(Qt::OtherFocusReason);
    FocusReturningFlag() = false;
}

class EnterExitState {
public:
    // True when the focus-in event makes the control entered.
    bool FocusIn()
    {
        if (entered_)
            return false;
        entered_ = true;
        return true;
    }
    // True when the focus-out event leaves the control.
    bool FocusOut(const QFocusEvent* e)
    {
        if (!entered_ || !IsFocusMoveWithinWindow(e))
            return false;
        entered_ = false;
        return true;
    }
    bool Entered() const { return entered_; }

private:
    bool entered_ = false;
};

} // namespace korva::ui
