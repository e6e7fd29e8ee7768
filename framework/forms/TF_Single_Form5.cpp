#include "framework/forms/TF_Single_Form5.h"

#include "platform/ui/Application.h"
#include "platform/ui/EnterKeyRule.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QCoreApplication>

namespace korva::forms {

TF_Single_Form5::TF_Single_Form5(QObject* owner) : TF_Global_Form5(owner)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    SetBorderIcons(true, false);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetKeyPreview(true);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    B_Sair = new ui::SpeedButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->SetCaption(QStringLiteral("&Sair"));
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));
    B_Sair->SetFlat(true);
    B_Sair->SetBoldNavyCaption(true);
    QFont f = B_Sair->font();
    f.setPixelSize(11);
    B_Sair->setFont(f);
    ToolBar1->Add(B_Sair);
    B_Sair->setFixedSize(65, 26);

    PopupMenu3 = new ui::PopupMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->AddItem(QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                                ui::Bind(this, &TF_Single_Form5::Sair1Click));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    SetPopupMenu(PopupMenu3);

    // Bound through the virtual handlers: a derived window's override runs.
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, char16_t& k) { FormKeyPress(s, k); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Later, in the base class, the handlers bound above could no longer run.
    BeforeDestruction();
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    Close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    B_Sair->Click();
}

void TF_Single_Form5::FormCreate(QObject*)
{
    if (ui::Application* app = ui::Application::Instance())
        app->ProcessMessages();
    else
        QCoreApplication::processEvents();
}

void TF_Single_Form5::FormKeyPress(QObject*, char16_t& Key)
{
    ui::EnterKeyRule(*this, Key);
}

void TF_Single_Form5::FormShow(QObject*)
{
}

void TF_Single_Form5::FormDestroy(QObject*)
{
}

} // namespace korva::forms
