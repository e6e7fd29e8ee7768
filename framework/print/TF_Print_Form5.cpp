/*
 * Provides the common body of a report window: toolbar, texts in three languages, and a guard
 * around its view and print commands. FormCreate saves the handlers bound by then and puts guarded
 * ones on the buttons, so a click passes through protege, which leaves the active field, refuses
 * to run inside a running command and then calls the saved handler. That handler can call Preview,
 * which makes the pages with the command's progress_ and shows them modally. BotaoClicado and
 * progress_ last for one command and are cleared however it ends.
 */
#include "framework/print/TF_Print_Form5.h"

#include "framework/print/PrintDialogRoute.h"
#include "framework/print/RunProgress.h"
#include "framework/print/TF_Preview.h"
#include "framework/print/ToolGlyphs.h"
#include "platform/core/Exception.h"
#include "platform/report/PageList.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/EnterKeyRule.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/LangTranslator.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Services.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QPrinter>
#include <QResizeEvent>

namespace korva::print {

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

// ToolBarStrip::Place divides this height: 5 for the top strip, 30 for the toolbar, and the last
// 3, from 34 on, for the bevel line.
constexpr int kToolBarPanelHeight = 37;

ui::ToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, Glyph glyph)
{
    auto* b = new ui::ToolButton(parent);
    StyleToolbarButton(*b, name, caption, hint, glyph);
    return b;
}

// Keeps the toolbar strip across the whole width whatever client size a
// derived window chooses.
class ToolBarStrip : public QObject {
public:
    // The form is the parent, so the filter lives as long as the window and needs no owner of its
    // own.
    ToolBarStrip(TF_Print_Form5* form) : QObject(form), form_(form) { form->installEventFilter(this); }
    // Uses the four widgets through the form, so it can be called only once they exist. The inner
    // three are children of Panel_ToolBar, and their positions are relative to it.
    void Place()
    {
        const int w = form_->width();
        form_->Panel_ToolBar->setGeometry(0, 0, w, kToolBarPanelHeight);
        form_->Panel_TopToolBar->setGeometry(0, 0, w, 5);
        form_->ToolBar1->setGeometry(0, 5, w, 30);
        form_->Bevel_Panel->setGeometry(0, kToolBarPanelHeight - 3, w, 3);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Qt delivers the resize event after the widget has taken its new size, so width() in
        // Place is already the new one. Returning false below lets the form handle the event as
        // well.
        if (watched == form_ && e->type() == QEvent::Resize)
            Place();
        return false;
    }

private:
    TF_Print_Form5* form_;
};

} // namespace

TF_Print_Form5::TF_Print_Form5(QObject* owner, ui::LangDispatcher* dispatcher)
    : ui::Form(owner), printer_(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    RoutePrintDialogThroughServices();
    SetCaption(QStringLiteral("Relatorio"));
    SetBorderIcons(false, false);
    SetBorderStyle(ui::BorderStyle::Single);
    SetClientSize(481, 199);
    SetPosition(ui::FormPosition::ScreenCenter);
    // The form has to see key presses meant for its fields, because FormKeyPress applies the Enter
    // key rule for the whole window.
    SetKeyPreview(true);
    {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPixelSize(11);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::black);
        p.setColor(QPalette::Text, Qt::black);
        setPalette(p);
    }

    Panel_ToolBar = new ui::Panel(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->SetBevel(false);
    Panel_ToolBar->SetColor(Qt::white);
    Panel_TopToolBar = new ui::Panel(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->SetBevel(false);
    Panel_TopToolBar->SetColor(Qt::white);
    ToolBar1 = new ui::ToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->SetColor(Qt::white);
    ToolBar1->SetButtonSize(65, 26);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    B_Visualiza = toolButton(ToolBar1, "B_Visualiza", QStringLiteral("&Visualiza"),
                             QStringLiteral("Exibir o relatório em vídeo"), Glyph::Preview);
    B_Imprime = toolButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                           Glyph::Print);
    B_Exportar = toolButton(ToolBar1, "B_Exportar", QStringLiteral("E&xportar"), QStringLiteral("Exportar"),
                            Glyph::Export);
    B_Envia = toolButton(ToolBar1, "B_Envia", QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"), Glyph::Send);
    B_Sair = toolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), Glyph::Exit);
    ToolButton1 = new ui::ToolButton(ToolBar1, ui::ToolButtonStyle::Divider);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // order here is the order on the bar.
    for (QWidget* b : {static_cast<QWidget*>(B_Visualiza), static_cast<QWidget*>(B_Imprime),
                       static_cast<QWidget*>(B_Exportar), static_cast<QWidget*>(B_Envia),
                       static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(ToolButton1)})
        ToolBar1->Add(b);
    // Hidden by default, and no click handler is bound for these two below: a window that offers
    // them has to show them and supply the handlers.
    B_Exportar->SetVisible(false);
    B_Envia->SetVisible(false);
    (new ToolBarStrip(this))->Place();

    siLang_F_Print_Form5 = new ui::LangTranslator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    using ui::TextKind;
    // The texts of each entry are in the order Portuguese, Spanish, English, and have to stay so
    // in new entries.
    auto* t = siLang_F_Print_Form5;
    t->Add(this, TextKind::WindowTitle, {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
    t->Add(B_Visualiza, TextKind::Caption, {QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")});
    t->Add(B_Imprime, TextKind::Caption, {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")});
    t->Add(B_Envia, TextKind::Caption, {QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send")});
    t->Add(B_Sair, TextKind::Caption, {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    t->Add(B_Visualiza, TextKind::Hint,
           {QStringLiteral("Exibir o relatório em vídeo"), QStringLiteral("Vea el informe en video"),
            QStringLiteral("View the report on video")});
    t->Add(B_Imprime, TextKind::Hint,
           {QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
            QStringLiteral("Print the report")});
    t->Add(B_Envia, TextKind::Hint,
           {QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail")});
    t->Add(B_Sair, TextKind::Hint,
           {QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window")});
    // The standard message boxes' captions per language live in the dispatcher itself.
    if (!dispatcher)
        dispatcher = ui::LangDispatcher::Main();
    // With neither a given dispatcher nor a main one, the translator stays unattached.
    if (dispatcher)
        t->SetDispatcher(dispatcher);

    // Bound by name: the most derived declaration of each hook.
    OnCreate = ui::Bind(this, &TF_Print_Form5::FormCreate);
    OnShow = [this](QObject* s) { FormShow(s); };
    OnKeyPress = ui::Bind(this, &TF_Print_Form5::FormKeyPress);
    // Starting handlers for the two guarded commands. A derived constructor can replace them, and
    // FormCreate later stores whichever are in place.
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = ui::Bind(this, &TF_Print_Form5::B_SairClick);
}

TF_Print_Form5::~TF_Print_Form5()
{
    // Another window of this kind may have taken the global since, so it is cleared only when it
    // names this one.
    if (F_Print_Form5 == this)
        F_Print_Form5 = nullptr;
}

// Has to run once, after the derived constructor. A second run would save the guard itself as the
// handler, and a click would then stop at protege's busy check instead of running the command.
void TF_Print_Form5::FormCreate(QObject*)
{
    if (ui::Application* app = ui::Application::Instance())
        app->ProcessMessages();
    else
        QCoreApplication::processEvents();
    // The derived window's constructor has bound its handlers by now: those
    // are the ones the guard runs.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    // From here on, assigning OnClick on either button directly would bypass the guard, and with
    // it the progress window and the check for a running command.
    B_Visualiza->OnClick = ui::Bind(this, &TF_Print_Form5::ProtegeVisualizaClick);
    B_Imprime->OnClick = ui::Bind(this, &TF_Print_Form5::ProtegeImprimeClick);
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*)
{
}

void TF_Print_Form5::FormKeyPress(QObject*, char16_t& Key)
{
    ui::EnterKeyRule(*this, Key);
}

// Does nothing here: a window that binds no handler of its own still passes through the guard,
// with no further effect.
void TF_Print_Form5::B_VisualizaClick(QObject*)
{
}

void TF_Print_Form5::B_ImprimeClick(QObject*)
{
}

// The dialog is given the window's own printer_, with the page range open to the user.
void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    ui::PrintDialogOptions options;
    options.pageRangeEnabled = true;
    ui::Services::PrintDialog().Execute(*printer_, options);
}

void TF_Print_Form5::B_SairClick(QObject*)
{
    Close();
}

void TF_Print_Form5::ToolButton6Click(QObject*)
{
    Close();
}

// Blocks until the preview closes. Called outside a guarded command, progress_ is null and the
// pages are made later, when the preview's page field is entered.
void TF_Print_Form5::Preview(QObject*, report::Report& Report)
{
    // Within a command the pages are made first, with its progress and cancel.
    if (progress_)
        Report.UsePreparedPages(progress_->Pages(Report));
    ui::Application* app = ui::Application::Instance();
    TF_Preview* preview = nullptr;
    if (app) {
        preview = app->CreateForm<TF_Preview>(app);
    } else {
        preview = new TF_Preview(nullptr);
        // A form made directly with new needs this call before it is used, which the branch
        // through the application leaves to CreateForm.
        preview->AfterConstruction();
    }
    F_Preview = preview;
    // Becomes null if the preview is destroyed during its modal run, so neither release below
    // touches a dead window.
    QPointer<TF_Preview> guard(preview);
    try {
        // The preview is released on both ways out; an exception is passed on afterwards, so the
        // command above still ends with it.
        preview->Execute(Report);
    } catch (...) {
        if (guard)
            guard->Release();
        throw;
    }
    if (guard)
        guard->Release();
}

void TF_Print_Form5::ProtegeVisualizaClick(QObject* Sender)
{
    protege(Sender, EventoVisualizaFilho);
}

void TF_Print_Form5::ProtegeImprimeClick(QObject* Sender)
{
    protege(Sender, EventoImprimeFilho);
}

// The order matters: the field is left first, then the busy check is made, and only then is state
// set. Both refusals end the click by throwing through Abort, before the handler is reached.
void TF_Print_Form5::protege(QObject* sender, const ui::NotifyEvent& handler)
{
    // The active control's exit handling commits a pending edit before the
    // command reads the fields; a refused click moves the focus too.
    SetActiveControl(nullptr);
    // A control that refused to be left (a date that does not exist) has
    // told the user why and kept the focus: the command does not run on it.
    if (ActiveControl())
        korva::Abort();
    // A command can process events while it runs, so another click may arrive inside the first. It
    // is refused before the cleanup object exists, and so cannot clear the flag or the progress of
    // the command still running.
    if (BotaoClicado)
        korva::Abort();
    BotaoClicado = true;
    progress_ = std::make_unique<RunProgress>(this);
    // Its destructor runs on a normal return and on an exception alike, so a cancelled or failed
    // command leaves the buttons usable. The QPointer covers a handler that destroys the window:
    // the members are then left alone.
    struct ClearOnExit {
        QPointer<TF_Print_Form5> form;
        ~ClearOnExit()
        {
            if (form) {
                form->BotaoClicado = false;
                form->progress_.reset();
            }
        }
    } clear{this};
    if (handler) {
        // The parameter refers to a member of the form. Calling a copy keeps the function alive
        // even if the handler destroys the window or replaces that member while it runs.
        const ui::NotifyEvent h = handler;
        h(sender);
    }
}

} // namespace korva::print
