#pragma once
// TF_Print_Form5: the base of the framework's report parameter windows. A
// small fixed window with a toolbar (preview, print, close) above a free area
// for a derived window's parameter fields. The base owns the toolbar, the
// Enter-key rule, the guard that keeps the two report commands from running
// twice at once, and the printer set-up dialog; a derived window supplies the
// report and the command handlers.
//
// A derived window overrides B_VisualizaClick (and B_ImprimeClick, FormShow),
// calling the base first; or binds B_Imprime->OnClick to its own handler in its
// constructor. The creator runs AfterConstruction() afterwards
// (Application::CreateForm does), and FormCreate then puts the guard in front
// of whatever the two buttons are bound to.
#include "platform/ui/Form.h"

#include <QString>

#include <cstdint>
#include <memory>

class QFrame;
class QPrinter;

namespace korva::db {
class Query;
}
namespace korva::report {
class Report;
}
namespace korva::ui {
class LangDispatcher;
class LangTranslator;
class Panel;
class ToolBar;
class ToolButton;
} // namespace korva::ui

namespace korva::print {

class TF_Print_Form5 : public ui::Form {
    Q_OBJECT
public:
    // dispatcher: the language dispatcher the window's texts follow; nullptr
    // takes the module's main one (LangDispatcher::Main()), if any.
    explicit TF_Print_Form5(QObject* owner = nullptr, ui::LangDispatcher* dispatcher = nullptr);
    ~TF_Print_Form5() override;

    // Layout.
    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::ToolButton* B_Visualiza;
    ui::ToolButton* B_Imprime;
    ui::ToolButton* B_Exportar;
    ui::ToolButton* B_Envia;
    ui::ToolButton* B_Sair;
    ui::ToolButton* ToolButton1;
    QFrame* Bevel_Panel;
    ui::LangTranslator* siLang_F_Print_Form5;

    // The printer set-up of PrintDialog1 (page range enabled).
    QPrinter& PrintDialog1() { return *printer_; }

    // Read or written by no operation of the module; kept for derived windows.
    db::Query* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    std::int32_t QuantidadeColunas = 0;
    std::int32_t forma_exportar = 0;
    QString caminho;

    // Handlers. The hooks are virtual: the layout binds them by name, so a
    // derived window's declaration is the one bound.
    void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    void FormKeyPress(QObject* Sender, char16_t& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    void B_ConfiguraClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void ToolButton6Click(QObject* Sender);
    // Shows the report in a preview window of the application's; returns when
    // the user closes it.
    void Preview(QObject* Sender, report::Report& Report);

    // Whether a guarded command is running.
    bool Busy() const { return BotaoClicado; }

private:
    void ProtegeVisualizaClick(QObject* Sender);
    void ProtegeImprimeClick(QObject* Sender);
    void protege(QObject* sender, const ui::NotifyEvent& handler);

    bool BotaoClicado = false;
    ui::NotifyEvent EventoVisualizaFilho;
    ui::NotifyEvent EventoImprimeFilho;
    std::unique_ptr<QPrinter> printer_;
};

// The module's own plain instance (the export window's worker), or nullptr.
extern TF_Print_Form5* F_Print_Form5;

} // namespace korva::print
