#include "framework/print/TF_RelatorioExportar.h"

#include "framework/print/TF_Print_Form5.h"
#include "framework/print/ToolGlyphs.h"
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/Services.h"
#include "platform/ui/SpeedButton.h"

namespace korva::print {

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QObject* owner) : search::TF_Consult_Form5(owner)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    SetCaption(QStringLiteral("Exportar"));
    SetClientSize(489, 168);

    B_Localiza->SetCaption(QStringLiteral("&Salvar"));
    B_Localiza->SetHint(QStringLiteral("Salvar"));
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);

    Label1 = new ui::Label(QStringLiteral("Formato"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(8, 60, 60, 21);
    cxComboFormaExportar = new ui::ComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->SetItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(74, 60, 219, 21);

    Label11 = new ui::Label(QStringLiteral("Caminho"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11->setGeometry(8, 96, 60, 21);
    caminho = new ui::Edit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(74, 96, 331, 21);
    b_arquivo = new ui::SpeedButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->SetFlat(true);
    b_arquivo->SetGlyph(DrawGlyph(Glyph::Folder, 16));
    b_arquivo->setGeometry(407, 95, 20, 22);
    b_arquivo->OnClick = ui::Bind(this, &TF_RelatorioExportar::b_arquivoClick);
    setTabOrder(cxComboFormaExportar, caminho);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // The worker goes with the window, through FormDestroy while this
    // override can still run.
    BeforeDestruction();
    if (F_RelatorioExportar == this)
        F_RelatorioExportar = nullptr;
}

void TF_RelatorioExportar::FormCreate(QObject* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    auto* worker = new TF_Print_Form5(nullptr);
    worker->AfterConstruction();
    worker_ = worker;
    F_Print_Form5 = worker;
}

void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->SetItemIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    delete worker_.data();
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    const QString arquivo = caminho->Text();
    if (arquivo.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                       ui::MsgDlgType::Information, ui::MsgDlgBtn::OK);
        SetActiveControl(caminho);
        return;
    }
    if (!worker_)
        throw EInvalidOperation("Janela de exportação sem a janela de trabalho");
    if (cxComboFormaExportar->ItemIndex() == 0) {
        if (!Q_Registro)
            throw EInvalidOperation("Não há consulta para exportar");
        worker_->exportar_excel2(*Q_Registro, arquivo);
    } else {
        if (!ppRelatorio)
            throw EInvalidOperation("Não há relatório para exportar");
        worker_->exportar_pdf(*ppRelatorio, arquivo + QStringLiteral(".pdf"));
    }
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    ui::SaveDialogOptions options;
    options.defaultExtension = QStringLiteral("xlsx");
    options.confirmOverwrite = false;
    if (const auto escolhido = ui::Services::SaveDialog().Execute(options))
        caminho->SetText(*escolhido);
}

} // namespace korva::print
