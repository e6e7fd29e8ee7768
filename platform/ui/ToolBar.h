#pragma once
// A row of tool-bar buttons of one size, left to right from the bar's top
// left corner, without wrapping.
#include "platform/ui/Panel.h"

class QHBoxLayout;

namespace korva::ui {

class ToolBar : public Panel {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);

    void SetButtonSize(int width, int height);
    int ButtonWidth() const { return buttonWidth_; }
    int ButtonHeight() const { return buttonHeight_; }

    // Adds the widget as the last item; buttons get the bar's button size,
    // dividers keep their own width.
    void Add(QWidget* item);

private:
    QHBoxLayout* layout_;
    int buttonWidth_ = 70;
    int buttonHeight_ = 26;
};

} // namespace korva::ui
