#pragma once
// A radio button; the buttons of one parent exclude each other. OnClick runs
// when the button becomes checked, by the user or by code.
#include "platform/ui/Events.h"

#include <QRadioButton>

namespace korva::ui {

class RadioButton : public QRadioButton, public KeyEventProperties {
    Q_OBJECT
public:
    explicit RadioButton(const QString& caption = QString(), QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setChecked(on); }

    NotifyEvent OnClick;
};

} // namespace korva::ui
