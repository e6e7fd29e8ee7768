#pragma once
// A check box. OnClick runs whenever the checked state changes, by the user or by code.
#include "platform/ui/Events.h"

#include <QCheckBox>

namespace korva::ui {

class CheckBox : public QCheckBox, public KeyEventProperties {
    Q_OBJECT
public:
    explicit CheckBox(const QString& caption = QString(), QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setChecked(on); }

    NotifyEvent OnClick;
};

} // namespace korva::ui
