#pragma once
// A button of a ToolBar, or a divider between groups of buttons.
#include "platform/ui/SpeedButton.h"

namespace korva::ui {

enum class ToolButtonStyle { Button, Divider };

class ToolButton : public SpeedButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget* parent = nullptr, ToolButtonStyle style = ToolButtonStyle::Button);

    ToolButtonStyle Style() const { return style_; }
    void SetStyle(ToolButtonStyle style);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ToolButtonStyle style_;
};

} // namespace korva::ui
