#include "platform/ui/ToolButton.h"

#include <QPainter>

namespace korva::ui {

ToolButton::ToolButton(QWidget* parent, ToolButtonStyle style) : SpeedButton(parent), style_(ToolButtonStyle::Button)
{
    SetStyle(style);
}

void ToolButton::SetStyle(ToolButtonStyle style)
{
    style_ = style;
    if (style == ToolButtonStyle::Divider) {
        setFixedWidth(8);
        setEnabled(false);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setEnabled(true);
    }
    update();
}

void ToolButton::paintEvent(QPaintEvent* e)
{
    if (style_ == ToolButtonStyle::Button) {
        SpeedButton::paintEvent(e);
        return;
    }
    // A divider is empty space between groups of buttons.
}

} // namespace korva::ui
