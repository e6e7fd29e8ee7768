#pragma once
// TF_Preview: shows a prepared report on screen page by page, around the report
// engine's viewer: first/previous/next/last page buttons, a page field that
// jumps to a page, a zoom list, a print button, a status line and shortcuts.
// A report window that has a workbook of its report offers "Exportar" too:
// the pages shown as a PDF file, or that workbook, saved where the user says.
//
//   TF_Preview preview(ownerWindow);
//   preview.OfferExport(writeWorkbook, "Balanço Patrimonial"); // optional
//   preview.Execute(report); // modal; returns when the user closes it
#include "platform/ui/Form.h"

#include <QString>

#include <functional>

namespace korva::report {
class PageViewer;
class Report;
struct RowMark;
} // namespace korva::report

namespace korva::ui {
class ComboBox;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class SpeedButton;
class ToolBar;
class ToolButton;
} // namespace korva::ui

namespace korva::print {

class TNumEdit;

class TF_Preview : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QObject* owner = nullptr);
    ~TF_Preview() override;

    // Attaches the report to the viewer and shows the window modally; returns
    // when the window closes. The report's data must be open or openable.
    void Execute(report::Report& Report);

    // Writes the report's workbook at the path (whole, or throws).
    using WorkbookWriter = std::function<void(const QString& path)>;
    // Shows "Exportar" (button and menu entry): the save dialog offers the
    // workbook and PDF, in the user's documents folder under fileName, and
    // the chosen type decides the extension and what is written.
    void OfferExport(WorkbookWriter writeWorkbook, const QString& fileName);

    // Lets the user open a drawn line (double click, or Enter with the
    // mouse over it): the lines canOpen accepts are marked under the mouse
    // and open calls back with the row the line was printed from.
    void OfferRowOpening(std::function<bool(const report::RowMark&)> canOpen,
                         std::function<void(const report::RowMark&)> open);

    // Layout.
    ui::ToolBar* ToolBar1;
    ui::ToolButton* B_Sair;
    ui::ToolButton* B_Imprime;
    ui::ToolButton* B_Exportar;
    ui::ToolButton* ToolButton7;
    ui::Panel* Panel4;
    ui::Panel* Panel2;
    ui::Label* Label2;
    ui::SpeedButton* SpeedButton3;
    ui::SpeedButton* SpeedButton4;
    TNumEdit* NumEdit1;
    ui::SpeedButton* SpeedButton5;
    ui::SpeedButton* SpeedButton6;
    ui::Panel* Panel3;
    ui::Label* Label3;
    ui::ComboBox* ComboBoxZoom;
    report::PageViewer* ppViewer1;
    ui::Panel* Panel1;
    ui::Label* L_Status;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* Exportar1;
    ui::MenuItem* N1;
    ui::MenuItem* Irparapgina1;
    ui::MenuItem* Zoom1;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;

    // Handlers, bound in the layout.
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, ui::CloseAction& Action);
    void B_SairClick(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_ExportarClick(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void ComboBoxZoomChange(QObject* Sender);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Exportar1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

private:
    int bottom() const; // the last position of the vertical scroll bar

    // Whether the report has been asked to generate its pages for the viewer
    // since the window was last shown.
    bool Executed = false;

    WorkbookWriter writeWorkbook_;
    QString exportFileName_;
};

// The preview window in use, or nullptr when there is none.
extern TF_Preview* F_Preview;

} // namespace korva::print
