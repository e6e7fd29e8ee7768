#pragma once
// Whether a focus event is the focus moving between a window's controls, the
// moment a control's enter and exit events belong to. Activating or leaving the
// whole window, or opening a menu, is not.
#include <QFocusEvent>

namespace korva::ui {

inline bool IsFocusMoveWithinWindow(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

} // namespace korva::ui
