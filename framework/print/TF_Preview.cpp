/*
 * Builds the preview window in code and wires its toolbar, page field, zoom list and shortcut menu
 * to a report::PageViewer, which holds the pages and moves between them. Execute attaches a report
 * and runs the window modally; FormShow then focuses NumEdit1, and entering that field asks the
 * report to print to its devices, with Executed keeping this to one completed run per showing.
 * Page moves go to the viewer, whose callbacks write the page number and status text back into the
 * window. The Offer methods have to be called before Execute, which blocks until the window
 * closes.
 */
#include "framework/print/TF_Preview.h"

#include "framework/print/NumEdit.h"
#include "framework/print/PrintDialogRoute.h"
#include "framework/print/ToolGlyphs.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/report/PageList.h"
#include "platform/report/PageViewer.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Services.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace korva::print {

// Assigned by the code that opens a preview; here it is read and cleared in the destructor.
TF_Preview* F_Preview = nullptr;

namespace {

const QColor kNavy(0, 0, 128);
// Both entries use Qt's name filter form. B_ExportarClick joins them with ";;" and puts this one
// first, so it has to stay in step with the default extension xlsx.
const QString kFiltroPlanilha = QStringLiteral("Planilha do Excel (*.xlsx)");
const QString kFiltroPdf = QStringLiteral("Documento PDF (*.pdf)");

// Makes the button but does not place it: the constructor adds the buttons to the bar later, in
// the order they are to appear.
ui::ToolButton* toolButton(QWidget* parent, const QString& caption, const QString& hint, Glyph glyph)
{
    auto* b = new ui::ToolButton(parent);
    b->SetCaption(caption);
    b->SetHint(hint);
    b->SetGlyph(DrawGlyph(glyph, 24));
    b->SetFlat(true);
    b->SetBoldNavyCaption(true);
    return b;
}

// The position is in the parent panel's coordinates and the size is fixed at 25 by 25. In Panel2
// the last button starts at 122 and ends at 147, inside the panel's width of 155.
ui::SpeedButton* pageButton(QWidget* parent, const QString& hint, Glyph glyph, int left, int top)
{
    auto* b = new ui::SpeedButton(parent);
    b->SetHint(hint);
    b->SetGlyph(DrawGlyph(glyph, 16));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->SetFlat(true);
    b->setGeometry(left, top, 25, 25);
    return b;
}

// Changes one role in a copy of the label's palette, so its other colours stay as they were. The
// title sits at the top of the box, above the controls placed at y = 20.
ui::Label* boxTitle(QWidget* parent, const QString& caption)
{
    auto* l = new ui::Label(caption, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kNavy);
    l->setPalette(p);
    l->move(4, 2);
    return l;
}

} // namespace

// Children are created and given their starting values first and the handlers are bound last, so
// settings such as SetValue(1) or the first zoom reach no handler of this window. Moving a binding
// up would let handlers run while later fields are still unset pointers.
TF_Preview::TF_Preview(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    RoutePrintDialogThroughServices();
    SetCaption(QStringLiteral("Visualização"));
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetBorderIcons(true, true);
    SetClientSize(979, 692);
    SetPosition(ui::FormPosition::ScreenCenter);
    SetKeyPreview(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Toolbar: exit, print, divider, then the paging and zoom boxes.
    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->SetButtonSize(65, 50);
    B_Sair = toolButton(ToolBar1, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), Glyph::Exit);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Imprime = toolButton(ToolBar1, QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), Glyph::Print);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Exportar = toolButton(ToolBar1, QStringLiteral("E&xportar"), QStringLiteral("Salvar o relatório em um arquivo"),
                            Glyph::Export);
    B_Exportar->setObjectName(QStringLiteral("B_Exportar"));
    // Stays hidden until OfferExport supplies a workbook writer; the menu entry Exportar1 follows
    // the same rule.
    B_Exportar->SetVisible(false);
    ToolButton7 = new ui::ToolButton(ToolBar1, ui::ToolButtonStyle::Divider);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));

    Panel4 = new ui::Panel(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->SetBevel(false);
    // The width of 299 is the two boxes, 155 and 138, plus three gaps of 2: Panel2 covers 2 to
    // 157, Panel3 159 to 297. The height of 53 is 49 plus 2 above and below.
    Panel4->setFixedSize(155 + 138 + 6, 53);

    Panel2 = new ui::Panel(Panel4);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->SetBevel(true);
    Panel2->setGeometry(2, 2, 155, 49);
    Label2 = boxTitle(Panel2, QStringLiteral("Paginação"));
    Label2->setObjectName(QStringLiteral("Label2"));
    SpeedButton3 = pageButton(Panel2, QStringLiteral("Primeira página"), Glyph::FirstPage, 4, 20);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton4 = pageButton(Panel2, QStringLiteral("Página anterior"), Glyph::PriorPage, 30, 20);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(58, 20, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetAlignment(NumAlignment::Center);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetMinValue(0);
    NumEdit1->SetMaxValue(0);
    {
        QFont f = NumEdit1->font();
        // A size in pixels keeps the digits in proportion to the field's fixed height of 24,
        // whatever the screen's resolution.
        f.setPixelSize(13);
        f.setBold(true);
        NumEdit1->setFont(f);
    }
    NumEdit1->SetValue(1);
    SpeedButton5 = pageButton(Panel2, QStringLiteral("Próxima página"), Glyph::NextPage, 96, 20);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton6 = pageButton(Panel2, QStringLiteral("Última página"), Glyph::LastPage, 122, 20);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));

    Panel3 = new ui::Panel(Panel4);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->SetBevel(true);
    Panel3->setGeometry(2 + 155 + 2, 2, 138, 49);
    Label3 = boxTitle(Panel3, QStringLiteral("Zoom"));
    Label3->setObjectName(QStringLiteral("Label3"));
    ComboBoxZoom = new ui::ComboBox(Panel3);
    ComboBoxZoom->setObjectName(QStringLiteral("ComboBoxZoom"));
    ComboBoxZoom->setToolTip(QStringLiteral("Zoom"));
    ComboBoxZoom->setGeometry(7, 20, 124, 24);
    // ComboBoxZoomChange compares these texts literally, so a changed or added entry needs the
    // same change there. Page width has to stay first, because FormShow selects index 0 to show
    // it.
    ComboBoxZoom->SetItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                            QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                            QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                            QStringLiteral("150%")});

    ToolBar1->Add(B_Sair);
    ToolBar1->Add(B_Imprime);
    ToolBar1->Add(B_Exportar);
    ToolBar1->Add(ToolButton7);
    ToolBar1->Add(Panel4);
    layout->addWidget(ToolBar1);
    auto* edge = new QFrame(this);
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    layout->addWidget(edge);

    ppViewer1 = new report::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFrameShape(QFrame::NoFrame);
    // The keyboard pages through the report from the page field: a click on
    // the page must not take the focus away from it.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    ppViewer1->deadSpace = 30;
    ppViewer1->pageColor = palette().color(QPalette::Base);
    ppViewer1->SetZoomPercentage(100);
    ppViewer1->SetZoomSetting(report::PageViewer::ZoomSetting::PageWidth);
    // The stretch factor of 1 gives the viewer all the height left over by the toolbar, the line
    // under it and the status panel.
    layout->addWidget(ppViewer1, 1);

    Panel1 = new ui::Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    L_Status = new ui::Label(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    {
        QFont f = L_Status->font();
        f.setBold(true);
        L_Status->setFont(f);
        QPalette p = L_Status->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        L_Status->setPalette(p);
    }
    statusLayout->addWidget(L_Status);
    layout->addWidget(Panel1);

    // Tab order: the page field first, so showing the window enters it.
    setTabOrder(NumEdit1, ComboBoxZoom);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The shortcuts belong to the menu entries, so they also serve a user who never opens the
    // menu. Each entry has its own handler, which passes the command on to a button or moves the
    // focus.
    Imprime1 = PopupMenu1->AddItem(QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                                   ui::Bind(this, &TF_Preview::Imprime1Click));
    Exportar1 = PopupMenu1->AddItem(QStringLiteral("Exportar"), QKeySequence(Qt::CTRL | Qt::Key_E),
                                    ui::Bind(this, &TF_Preview::Exportar1Click));
    Exportar1->SetVisible(false);
    N1 = PopupMenu1->AddItem(QStringLiteral("-"));
    Irparapgina1 = PopupMenu1->AddItem(QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                                       ui::Bind(this, &TF_Preview::Irparapgina1Click));
    Zoom1 = PopupMenu1->AddItem(QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                                ui::Bind(this, &TF_Preview::Zoom1Click));
    N2 = PopupMenu1->AddItem(QStringLiteral("-"));
    Sair1 = PopupMenu1->AddItem(QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                                ui::Bind(this, &TF_Preview::Sair1Click));
    SetPopupMenu(PopupMenu1);

    OnShow = ui::Bind(this, &TF_Preview::FormShow);
    OnClose = ui::Bind(this, &TF_Preview::FormClose);
    B_Sair->OnClick = ui::Bind(this, &TF_Preview::B_SairClick);
    B_Imprime->OnClick = ui::Bind(this, &TF_Preview::B_ImprimeClick);
    B_Exportar->OnClick = ui::Bind(this, &TF_Preview::B_ExportarClick);
    SpeedButton3->OnClick = ui::Bind(this, &TF_Preview::SpeedButton3Click);
    SpeedButton4->OnClick = ui::Bind(this, &TF_Preview::SpeedButton4Click);
    SpeedButton5->OnClick = ui::Bind(this, &TF_Preview::SpeedButton5Click);
    SpeedButton6->OnClick = ui::Bind(this, &TF_Preview::SpeedButton6Click);
    NumEdit1->OnEnter = ui::Bind(this, &TF_Preview::NumEdit1Enter);
    NumEdit1->OnExit = ui::Bind(this, &TF_Preview::NumEdit1Exit);
    NumEdit1->OnKeyDown = ui::Bind(this, &TF_Preview::NumEdit1KeyDown);
    ComboBoxZoom->OnChange = ui::Bind(this, &TF_Preview::ComboBoxZoomChange);
    // The viewer passes itself by reference while the handlers take a QObject pointer, hence the
    // lambdas. They capture this, which is why the destructor has to detach them.
    ppViewer1->OnPageChange = [this](report::PageViewer& v) { ppViewer1PageChange(&v); };
    ppViewer1->OnStatusChange = [this](report::PageViewer& v) { ppViewer1StatusChange(&v); };
}

// The viewer is a child widget, so Qt deletes it after this body has ended and this class's own
// members are gone. Detaching has to happen here, while the fields are still valid.
TF_Preview::~TF_Preview()
{
    // The viewer's callbacks reach this window's fields; none may run while it goes.
    ppViewer1->OnPageChange = nullptr;
    ppViewer1->OnStatusChange = nullptr;
    // Clears the global only if it still names this window; another preview may have been stored
    // there since.
    if (F_Preview == this)
        F_Preview = nullptr;
}

// The viewer gets the report's address, so the report has to outlive the modal run. Or-ing in the
// maximized flag keeps the other window state bits, and doing it before ShowModal brings the
// window up maximized at once.
void TF_Preview::Execute(report::Report& Report)
{
    ppViewer1->SetReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowModal();
}

// Passing an empty writer hides the button and the menu entry again, so this can also withdraw an
// earlier offer.
void TF_Preview::OfferExport(WorkbookWriter writeWorkbook, const QString& fileName)
{
    writeWorkbook_ = std::move(writeWorkbook);
    exportFileName_ = fileName;
    // Tests the member, not the parameter, which has just been moved from and no longer says
    // whether a writer was given.
    B_Exportar->SetVisible(static_cast<bool>(writeWorkbook_));
    Exportar1->SetVisible(static_cast<bool>(writeWorkbook_));
}

// Both callbacks are moved into the viewer and no copy is kept here. The window's own part is the
// Enter key, which calls OpenMarkedRow in NumEdit1KeyDown.
void TF_Preview::OfferRowOpening(std::function<bool(const report::RowMark&)> canOpen,
                                 std::function<void(const report::RowMark&)> open)
{
    ppViewer1->CanOpenRow = std::move(canOpen);
    ppViewer1->OnRowOpen = std::move(open);
}

void TF_Preview::FormShow(QObject*)
{
    // Has to be reset before the focus moves below: NumEdit1Enter returns at once while this is
    // true, and a second showing would then not ask the report for its pages.
    Executed = false;
    // The list shows page width without its handler running; the viewer is
    // put back to page width too, so a second showing does not contradict it.
    ComboBoxZoom->SetItemIndex(0);
    if (ppViewer1->GetZoomSetting() != report::PageViewer::ZoomSetting::PageWidth)
        ppViewer1->SetZoomSetting(report::PageViewer::ZoomSetting::PageWidth);
    // The page field takes the focus as the window comes up: entering it
    // generates the pages, so the viewer shows the first one at once.
    SetActiveControl(NumEdit1);
}

// The close action is left untouched. If the page field is the active control, leaving it also
// runs NumEdit1Exit, so a number still being typed is applied to the viewer first.
void TF_Preview::FormClose(QObject*, ui::CloseAction&)
{
    // Leave the page field while the window is still up: the next showing
    // enters it afresh, and so asks the report for its pages again.
    SetActiveControl(nullptr);
}

void TF_Preview::B_SairClick(QObject*)
{
    Close();
}

void TF_Preview::B_ImprimeClick(QObject*)
{
    ppViewer1->Print();
}

// Asks for a path and lets its extension choose the output: "balanco.PDF" replays the viewer's
// pages into a PDF, while "balanco.xlsx" or a name with some other extension goes to the workbook
// writer. An exception on either way skips the success message, so that message means the writing
// call returned normally.
void TF_Preview::B_ExportarClick(QObject*)
{
    // Without a writer nothing is exported, PDF included, because both formats are offered
    // together through OfferExport.
    if (!writeWorkbook_)
        return;
    // May be null when the viewer has no pages. That is tested in the PDF branch alone, since the
    // workbook writer does not use them.
    const report::PageList* pages = ppViewer1->Pages();
    ui::SaveDialogOptions options;
    options.title = QStringLiteral("Exportar");
    options.filter = kFiltroPlanilha + QStringLiteral(";;") + kFiltroPdf;
    options.defaultExtension = QStringLiteral("xlsx");
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // filePath joins folder and name: "/home/u/Documents" and "Balanço" give
    // "/home/u/Documents/Balanço". If the platform reports no documents folder, the bare name is
    // suggested.
    options.fileName = docs.isEmpty() ? exportFileName_ : QDir(docs).filePath(exportFileName_);
    // An empty result means the dialog was cancelled, and the method ends without writing or
    // telling the user anything.
    const auto escolhido = ui::Services::SaveDialog().Execute(options);
    if (!escolhido)
        return;
    // The dialog gives the chosen type's extension to a name typed without
    // one; a name with another extension is the workbook the list starts with.
    if (QFileInfo(*escolhido).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        if (!pages)
            throw EInvalidOperation("Não há páginas para exportar");
        // Created after the page check, so an export without pages never gets as far as opening a
        // device. The device and the wait cursor both end with this branch, before the message box
        // appears.
        report::PdfDevice pdf(escolhido->toStdString());
        ui::WaitCursor wait;
        pages->Replay(pdf);
    } else {
        ui::WaitCursor wait;
        writeWorkbook_(*escolhido);
    }
    ui::MessageDlg(QStringLiteral("Relatório exportado com sucesso"), ui::MsgDlgType::Information, ui::MsgDlgBtn::OK);
}

void TF_Preview::SpeedButton1Click(QObject*)
{
    ppViewer1->Print();
}

void TF_Preview::SpeedButton2Click(QObject*)
{
    Close();
}

// None of the four paging handlers touches NumEdit1: the number follows through the viewer's
// OnPageChange, which leads to ppViewer1PageChange.
void TF_Preview::SpeedButton3Click(QObject*)
{
    ppViewer1->FirstPage();
}

void TF_Preview::SpeedButton4Click(QObject*)
{
    ppViewer1->PriorPage();
}

void TF_Preview::SpeedButton5Click(QObject*)
{
    ppViewer1->NextPage();
}

void TF_Preview::SpeedButton6Click(QObject*)
{
    ppViewer1->LastPage();
}

// This is where the pages get made, the first time the field is entered in a showing. Later
// entries, such as the return from the zoom list, find Executed true and leave the pages alone.
void TF_Preview::NumEdit1Enter(QObject*)
{
    if (Executed)
        return;
    // With no report attached there is nothing to generate, yet the showing still counts as done.
    if (report::Report* r = ppViewer1->GetReport())
        r->PrintToDevices();
    // Set after the call, so if PrintToDevices throws, the flag stays false and entering the field
    // again makes another attempt.
    Executed = true;
}

// Runs when the focus leaves the field and is also called directly for the Enter key, where the
// focus stays. If the viewer has no current page, its number is not above 0 and the field keeps
// what was typed.
void TF_Preview::NumEdit1Exit(QObject*)
{
    // The value goes to a page number by way of text: 3 becomes "3" and then the integer 3.
    const std::string text = FloatToStr(NumEdit1->Value());
    ppViewer1->GotoPage(StrToInt(text));
    // The viewer keeps to its pages (9 of 3 shows the third); the field
    // shows the page on the screen, not the number that was typed.
    if (ppViewer1->AbsolutePageNo() > 0)
        NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

// A page that fits the window entirely has a maximum of 0, so top and bottom are then the same
// position and both paging keys turn the page at once.
int TF_Preview::bottom() const
{
    // Qt's scroll range already leaves out the visible height.
    return ppViewer1->VerticalBar()->maximum();
}

// Lets the user read the whole report while the focus stays in the page field: the keys listed
// here drive the viewer's scroll bars or turn pages, and the rest, digits included, fall through
// to the default with no action here.
void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    QScrollBar* v = ppViewer1->VerticalBar();
    QScrollBar* h = ppViewer1->HorizontalBar();
    // Keys on the numeric pad carry an extra modifier; removing it makes Ctrl+Home there equal to
    // the ordinary Ctrl+Home. Ctrl+Shift+Home does not count as Ctrl alone and scrolls to the top
    // of the page.
    const Qt::KeyboardModifiers mods = Shift & ~Qt::KeypadModifier;
    const bool ctrlOnly = mods == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keyboard stays in the page field: Enter there with no other
        // page typed opens the line marked under the mouse.
        if (NumEdit1->Value() == ppViewer1->AbsolutePageNo() && ppViewer1->OpenMarkedRow())
            break;
        // Reached when another number was typed or no marked line could be opened. Typing 5 while
        // page 2 is shown makes the comparison above false, so Enter goes to page 5.
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        // At the top edge the key turns to the previous page and shows its lower end, so reading
        // backwards continues without a jump. The page changes first because bottom() has to
        // measure the new page's scroll range.
        if (v->value() == 0) {
            ppViewer1->PriorPage();
            v->setValue(bottom());
        } else {
            // QScrollBar limits the value to its range: with a step of 20, going back from 150
            // asks for -50 and lands on 0. The next press then finds the top and turns the page.
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        if (v->value() == bottom()) {
            ppViewer1->NextPage();
            v->setValue(0);
        } else {
            // The same limiting applies at the lower end: with a maximum of 900, moving from 800
            // by 200 stops at 900, so the last part of a page is not skipped.
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            ppViewer1->FirstPage();
        else
            v->setValue(0);
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            ppViewer1->LastPage();
        else
            v->setValue(bottom());
        break;
    // The arrow keys move by one step and stop at the edges of the page; unlike the paging keys,
    // they do not turn it.
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    default: break;
    }
}

// Chooses by the entry's exact text, not its index. "Tamanho Normal" and "100%" both end in a zoom
// of 100 percent, and a text that matches nothing leaves the zoom as it is.
void TF_Preview::ComboBoxZoomChange(QObject*)
{
    const QString t = ComboBoxZoom->Text();
    using Z = report::PageViewer::ZoomSetting;
    if (t == QStringLiteral("Largura da Página")) {
        ppViewer1->SetZoomSetting(Z::PageWidth);
    } else if (t == QStringLiteral("Página Inteira")) {
        ppViewer1->SetZoomSetting(Z::WholePage);
    } else if (t == QStringLiteral("Tamanho Normal")) {
        ppViewer1->SetZoomPercentage(100);
    } else {
        static const struct {
            const char* text;
            int percent;
        } kPercentages[] = {{"10%", 10}, {"25%", 25}, {"50%", 50}, {"75%", 75}, {"100%", 100}, {"150%", 150}};
        for (const auto& p : kPercentages)
            if (t == QLatin1String(p.text))
                ppViewer1->SetZoomPercentage(p.percent);
    }
    // Gives the keyboard back to the page field, because the scrolling and paging keys are handled
    // there.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// Keeps the field equal to the page on screen, which the Enter key relies on to tell a newly typed
// number from an unchanged one.
void TF_Preview::ppViewer1PageChange(QObject*)
{
    NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    L_Status->SetCaption(ppViewer1->StatusText());
}

// Goes through the button instead of calling its handler, so a handler assigned to the button
// later also serves Ctrl+P.
void TF_Preview::Imprime1Click(QObject*)
{
    B_Imprime->Click();
}

void TF_Preview::Exportar1Click(QObject*)
{
    // Ctrl+E does nothing unless OfferExport has made the button visible.
    if (B_Exportar->Visible())
        B_Exportar->Click();
}

// Moves the focus and nothing more: the user types a number there, and Enter or leaving the field
// makes the jump.
void TF_Preview::Irparapgina1Click(QObject*)
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject*)
{
    ComboBoxZoom->setFocus(Qt::ShortcutFocusReason);
}

// Esc takes the same path as the exit button, so both close the window through B_SairClick.
void TF_Preview::Sair1Click(QObject*)
{
    B_Sair->Click();
}

} // namespace korva::print
