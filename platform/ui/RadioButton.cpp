#include "platform/ui/RadioButton.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/KeyRouter.h"

namespace korva::ui {

RadioButton::RadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent)
{
    KeyRouter::Ensure();
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on && OnClick) {
            NotifyEvent h = OnClick;
            Dispatch(this, [&] { h(this); });
        }
    });
}

} // namespace korva::ui
