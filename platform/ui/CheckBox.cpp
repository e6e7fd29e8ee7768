#include "platform/ui/CheckBox.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/KeyRouter.h"

namespace korva::ui {

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    KeyRouter::Ensure();
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick) {
            NotifyEvent h = OnClick;
            Dispatch(this, [&] { h(this); });
        }
    });
}

} // namespace korva::ui
