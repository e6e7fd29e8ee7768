#pragma once
// TF_Single_Form5: the base of the suite's ordinary windows. On top of
// TF_Global_Form5 it adds the exit button B_Sair on the tool bar, Esc as its
// shortcut (through the window's context menu, so whatever is bound to the
// exit button also runs on Esc) and the Enter-key rule of the framework's
// windows (platform/ui/EnterKeyRule.h). Resizable, minimise box only.
//
// A derived window:
//   - builds its controls in its constructor (tool-bar buttons after B_Sair
//     with ToolBar1->Add, the client area with AddClientControl or freely);
//   - overrides the handlers it needs, calling the base one first; the window
//     events are bound to these virtual handlers, so an override is the one
//     that runs. It may also bind B_Sair->OnClick to a handler of its own;
//   - is created through Application::CreateForm (or AfterConstruction() is
//     called after construction), which runs FormCreate.
// FormDestroy runs when the window is released or its owner frees it; a
// derived window that overrides it and may be deleted directly calls
// BeforeDestruction() in its own destructor, while its override can still run.
#include "framework/forms/TF_Global_Form5.h"

namespace korva::ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace korva::ui

namespace korva::forms {

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QObject* owner = nullptr);
    ~TF_Single_Form5() override;

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    virtual void B_SairClick(QObject* Sender);
    virtual void FormCreate(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    void Sair1Click(QObject* Sender);
};

} // namespace korva::forms
