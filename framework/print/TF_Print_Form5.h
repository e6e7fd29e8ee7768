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

class RunProgress;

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
    // The progress of the guarded command running now (nullptr outside one):
    // its reads under one consistent read, its pages, its cancel. Preview
    // makes its pages through it.
    RunProgress* Progress() const { return progress_.get(); }

    // The workbook writer's state between exports: the file it last wrote,
    // and the sheets it holds. Every export appends one empty sheet after the
    // data sheet ("Sheet2", then "Sheet3", ...), and the workbook holds them all.
    struct TXLSWriter {
        QString FileName;
        int SheetCount = 1;
    } XLS;

    // Exports and file formats. Every file is written whole or not at all:
    // the old file stays when an export fails.
    //
    // The rows of the open query as a workbook at exactly caminho: sheet
    // "Relatório" with the field names and typed cells, then the empty
    // sheets. Replaces an existing file without asking; offers to open the
    // result; a failure only shows the error box.
    void exportar_excel2(db::Query& Q_Registro, const QString& caminho);
    // The first NumeroTotalColunas fields (all for 0) as a one-sheet
    // workbook, each cell a number, a date or text by how its text reads;
    // asks before replacing a file. Failures reach the exception handler.
    void exportar_excel(db::Query& Q_Registro, const QString& caminho, std::int32_t NumeroTotalColunas);
    // The report through its PDF file device into caminho; asks before
    // replacing a file. Failures reach the exception handler.
    void exportar_pdf(report::Report& ppRelatorio, const QString& caminho);
    // Opens the export window for the query and the report; returns when the
    // user closes it.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, std::int32_t NumeroTotalColunas);

private:
    // Opens a saved workbook for the user: the desktop's program for it,
    // else the office suite, else a warning. Never fails.
    void AbrePlanilha(const QString& caminho);
    bool AbrePlanilhaExcel(const QString& caminho);
    bool AbrePlanilhaOpenOffice(const QString& caminho);

    void ProtegeVisualizaClick(QObject* Sender);
    void ProtegeImprimeClick(QObject* Sender);
    void protege(QObject* sender, const ui::NotifyEvent& handler);

    bool BotaoClicado = false;
    std::unique_ptr<RunProgress> progress_;
    ui::NotifyEvent EventoVisualizaFilho;
    ui::NotifyEvent EventoImprimeFilho;
    std::unique_ptr<QPrinter> printer_;
};

// The module's own plain instance (the export window's worker), or nullptr.
extern TF_Print_Form5* F_Print_Form5;

} // namespace korva::print
