#pragma once
// TF_Global_Form5: the root of the suite's base windows. A fixed window with a
// white tool-bar strip across the top (Panel_ToolBar: a thin top strip, the
// tool bar ToolBar1 and a bottom line); the area below is the derived
// window's. It has no event handlers of its own.
//
// A derived window puts controls on ToolBar1 (ToolBar1->Add) and either
// places its controls freely or stacks them under the strip with
// AddClientControl (a grid filling the rest of the window).
#include "platform/ui/Form.h"

class QFrame;
class QVBoxLayout;

namespace korva::ui {
class Panel;
class ToolBar;
} // namespace korva::ui

namespace korva::forms {

class TF_Global_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QObject* owner = nullptr);

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Panel* Panel_Separator_1;
    QFrame* Bevel_Panel;

    // Puts the control under the tool-bar strip, below the ones put there
    // before. With a stretch above 0 it takes the height left over (shared by
    // stretch with the others); with 0 it keeps its own height.
    void AddClientControl(QWidget* control, int stretch = 1);

private:
    QVBoxLayout* column_;
};

} // namespace korva::forms
