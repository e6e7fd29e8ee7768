#pragma once
// A drop-down list with a fixed set of entries (nothing can be typed).
#include "platform/ui/Events.h"
#include "platform/ui/FocusMove.h"

#include <QComboBox>

namespace korva::ui {

class ComboBox : public QComboBox, public KeyEventProperties {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& items);
    // -1: nothing selected.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

    // OnChange: the user picked an entry (setting ItemIndex by code runs nothing).
    NotifyEvent OnChange;
    NotifyEvent OnEnter;
    NotifyEvent OnExit;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    EnterExitState enterExit_;
};

} // namespace korva::ui
