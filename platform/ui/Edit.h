#pragma once
// A single-line edit field with the module's events.
#include "platform/ui/Events.h"
#include "platform/ui/FocusMove.h"

#include <QLineEdit>

namespace korva::ui {

class Edit : public QLineEdit, public KeyEventProperties {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }

    // Caret and selection as counted from the start of the text: SelStart is the
    // start of the selection (or the caret), SelLength its length.
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int position) { setCursorPosition(position); }
    void SelectAll() { selectAll(); }

    // OnChange: every change of the text, typed or set. OnEnter / OnExit: the
    // focus moving into or out of the field inside its window (not the window
    // itself being activated or deactivated).
    NotifyEvent OnChange;
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnClick;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Helpers for subclasses that take over the focus handling.
    void runEnter();
    void runExit();

private:
    EnterExitState enterExit_;
};

} // namespace korva::ui
