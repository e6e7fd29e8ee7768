#include "reports/balanco/TF_RBalancoPatrimonialFinanceiro.h"

#include "data/RotinasBanco.h"
#include "framework/forms/DBLookupComboBox.h"
#include "framework/forms/DateEdit.h"
#include "framework/print/RunProgress.h"
#include "framework/print/TF_Preview.h"
#include "platform/report/Page.h"
#include "reports/balanco/TF_DetalheBalanco.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/report/CheckBox.h"
#include "platform/report/Label.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/LangTranslator.h"
#include "platform/ui/Memo.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/Services.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolButton.h"
#include "reports/balanco/BalancoLookups.h"
#include "reports/balanco/BalancoXlsx.h"

#include <QPainter>
#include <QPixmap>

namespace korva::balanco {

QPointer<TF_RBalancoPatrimonialFinanceiro> F_RBalancoPatrimonialFinanceiro;

namespace {

// The search button's picture: a small magnifying glass.
QPixmap lupa()
{
    QPixmap pm(11, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0x80), 1.5));
    p.drawEllipse(QRectF(1, 1, 6.5, 6.5));
    p.drawLine(QPointF(7, 7.5), QPointF(10, 11));
    return pm;
}

// The chain's steps as the progress window names them.
print::RunText TextoDaParte(ChainStep step)
{
    switch (step) {
    case ChainStep::Assets:
        return {QStringLiteral("contas a receber e bancos"), QStringLiteral("cuentas por cobrar y bancos"),
                QStringLiteral("receivables and banks")};
    case ChainStep::Inventory:
        return {QStringLiteral("estoque"), QStringLiteral("inventario"), QStringLiteral("inventory")};
    case ChainStep::Liabilities:
        break;
    }
    return {QStringLiteral("passivo"), QStringLiteral("pasivo"), QStringLiteral("liabilities")};
}

ui::Label* rotulo(QWidget* parent, const QString& texto, int direita, int topo, bool alinhadoDireita)
{
    auto* l = new ui::Label(texto, parent);
    const int largura = 110;
    l->setGeometry(direita - largura, topo + 3, largura, 16);
    l->setAlignment((alinhadoDireita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

} // namespace

TF_RBalancoPatrimonialFinanceiro::TF_RBalancoPatrimonialFinanceiro(QObject* owner)
    : print::TF_Print_Form5(owner), Q_Empresa("Data_Base"), Q_EmpresaLocal("Data_Base"), Layout(Queries)
{
    setObjectName(QStringLiteral("F_RBalancoPatrimonialFinanceiro"));
    SetCaption(QStringLiteral("Balanço Patrimonial (Financeiro)"));
    // The report's name is the same in every language: only the inherited
    // toolbar follows the language, so a later switch leaves the title alone.
    siLang_F_Print_Form5->Remove(this, ui::TextKind::WindowTitle);
    SetClientSize(542, 289);

    Q_Empresa.SetSQL(TBalancoLookups::SqlEmpresa());
    Q_EmpresaLocal.SetSQL(TBalancoLookups::SqlEmpresaLocal());

    // The first caption stands left-aligned; the others end where their fields begin.
    auto* lblEmpresaLocal = rotulo(this, QStringLiteral("Empresa Local"), 112, 59, false);
    lblEmpresaLocal->move(8, lblEmpresaLocal->y());
    cbxEmpresaLocal = new forms::DBLookupComboBox(this);
    cbxEmpresaLocal->setObjectName(QStringLiteral("cbxEmpresaLocal"));
    cbxEmpresaLocal->setGeometry(118, 59, 356, 21);
    cbxEmpresaLocal->SetListSource(&Q_EmpresaLocal, "CODIGO_EMPRESA", "RAZAO_SOCIAL");

    rotulo(this, QStringLiteral("Empresa"), 112, 83, true);
    cbxEmpresa = new forms::DBLookupComboBox(this);
    cbxEmpresa->setObjectName(QStringLiteral("cbxEmpresa"));
    cbxEmpresa->setGeometry(118, 83, 356, 21);
    QFont fonteEmpresa(QStringLiteral("MS Sans Serif"));
    fonteEmpresa.setPixelSize(11);
    cbxEmpresa->setFont(fonteEmpresa);
    cbxEmpresa->SetListSource(&Q_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");

    rotulo(this, QStringLiteral("Período Emissão"), 112, 107, true);
    Edt_DataInicio = new forms::DateEdit(this);
    Edt_DataInicio->setObjectName(QStringLiteral("Edt_DataInicio"));
    Edt_DataInicio->setGeometry(118, 107, 122, 21);
    Edt_DataFim = new forms::DateEdit(this);
    Edt_DataFim->setObjectName(QStringLiteral("Edt_DataFim"));
    Edt_DataFim->setGeometry(248, 107, 122, 21);

    rotulo(this, QStringLiteral("Data Base"), 112, 132, true);
    Edt_DataBase = new forms::DateEdit(this);
    Edt_DataBase->setObjectName(QStringLiteral("Edt_DataBase"));
    Edt_DataBase->setGeometry(118, 132, 122, 21);

    rotulo(this, QStringLiteral("Almoxarifado"), 112, 157, true);
    MAlmoxarifado = new ui::Memo(this);
    MAlmoxarifado->setObjectName(QStringLiteral("MAlmoxarifado"));
    MAlmoxarifado->setGeometry(118, 157, 80, 84);
    MAlmoxarifado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MAlmoxarifado->SetWordWrap(false);

    Btn_PesquisaAlmoxarifado = new ui::SpeedButton(this);
    Btn_PesquisaAlmoxarifado->setObjectName(QStringLiteral("Btn_PesquisaAlmoxarifado"));
    Btn_PesquisaAlmoxarifado->setGeometry(202, 158, 20, 20);
    Btn_PesquisaAlmoxarifado->SetFlat(true);
    Btn_PesquisaAlmoxarifado->SetGlyph(lupa());
    Btn_PesquisaAlmoxarifado->SetHint(QStringLiteral("Consulta ..."));
    Btn_PesquisaAlmoxarifado->OnClick = ui::Bind(this, &TF_RBalancoPatrimonialFinanceiro::Btn_PesquisaAlmoxarifadoClick);

    ChkBxOcultarSaldoZero = new ui::CheckBox(QStringLiteral("Ocultar Contas com Saldo Zero"), this);
    ChkBxOcultarSaldoZero->setObjectName(QStringLiteral("ChkBxOcultarSaldoZero"));
    ChkBxOcultarSaldoZero->setGeometry(118, 247, 195, 17);

    setTabOrder(cbxEmpresaLocal, cbxEmpresa);
    setTabOrder(cbxEmpresa, Edt_DataInicio);
    setTabOrder(Edt_DataInicio, Edt_DataFim);
    setTabOrder(Edt_DataFim, Edt_DataBase);
    setTabOrder(Edt_DataBase, MAlmoxarifado);
    setTabOrder(MAlmoxarifado, ChkBxOcultarSaldoZero);

    // Print runs the same command as preview; the pressed button tells them apart.
    B_Imprime->OnClick = [this](QObject* sender) { B_VisualizaClick(sender); };

    Queries.Parametros = [this] { return Parametros(); };
    Layout.Cabecalho = [this] { return Cabecalho(); };
    // Runs on the chain's own thread: the progress takes the text to its window.
    Queries.BeforeStep = [this](ChainStep step) {
        if (print::RunProgress* progress = Progress())
            progress->SetPart(TextoDaParte(step));
    };
}

TF_RBalancoPatrimonialFinanceiro::~TF_RBalancoPatrimonialFinanceiro() = default;

BalancoParametros TF_RBalancoPatrimonialFinanceiro::Parametros() const
{
    BalancoParametros p;
    const Variant empresa = cbxEmpresa->KeyValue();
    const Variant local = cbxEmpresaLocal->KeyValue();
    p.codigoEmpresa = empresa.IsEmptyOrNull() ? std::nullopt : std::optional<double>(empresa.AsDouble());
    p.codigoEmpresaLocal = local.IsEmptyOrNull() ? std::nullopt : std::optional<double>(local.AsDouble());
    p.dataInicial = Edt_DataInicio->Date();
    p.dataFinal = Edt_DataFim->Date();
    p.dataBase = Edt_DataBase->Date();
    p.ocultarSaldoZero = ChkBxOcultarSaldoZero->isChecked();
    return p;
}

BalancoCabecalho TF_RBalancoPatrimonialFinanceiro::Cabecalho() const
{
    // The lists' queries stand on the chosen rows. A later DBSync closes
    // them under the window; the lists still show the chosen entries, whose
    // text is the same razao_social.
    auto razao = [](const db::Query& q, const forms::DBLookupComboBox& lista) {
        auto& query = const_cast<db::Query&>(q);
        if (!query.Active())
            return lista.currentText();
        return query.IsEmpty() ? QString() : QString::fromStdString(query.FieldByName("razao_social").AsString());
    };
    BalancoCabecalho c;
    c.empresaLocal = razao(Q_EmpresaLocal, *cbxEmpresaLocal);
    c.empresa = razao(Q_Empresa, *cbxEmpresa);
    c.periodo = Edt_DataInicio->text() + QStringLiteral(" a ") + Edt_DataFim->text();
    c.dataBase = Edt_DataBase->text();
    c.almoxarifado = QString::fromStdString(Almoxarifado);
    c.ocultarSaldoZero = ChkBxOcultarSaldoZero->isChecked();
    return c;
}

void TF_RBalancoPatrimonialFinanceiro::FormShow(QObject* Sender)
{
    print::TF_Print_Form5::FormShow(Sender);
    const TDateTime hoje = DateOf(ui::Services::Clock().Now());
    Edt_DataInicio->SetDate(hoje);
    Edt_DataFim->SetDate(hoje);
    Edt_DataBase->SetDate(hoje);
    Q_Empresa.Open();
    cbxEmpresa->Reload();
    // The list holds only the companies the user may see: the session's
    // company when it is one of them, else the first, else none. Company 0
    // (every company the user may see) has no entry but is a right of its own.
    const std::int32_t atual = data::EmpresaAtual();
    cbxEmpresa->SetKeyValue(Variant(static_cast<double>(atual)));
    if (atual != 0 && cbxEmpresa->currentIndex() < 0) {
        if (Q_Empresa.IsEmpty()) {
            cbxEmpresa->SetKeyValue(Variant());
        } else {
            Q_Empresa.First();
            cbxEmpresa->SetKeyValue(Q_Empresa.FieldByName("CODIGO_EMPRESA").AsVariant());
        }
    }
    Q_EmpresaLocal.Close();
    Q_EmpresaLocal.Open();
    cbxEmpresaLocal->Reload();
    cbxEmpresaLocal->SetKeyValue(Variant(0.0));
}

void TF_RBalancoPatrimonialFinanceiro::gravaAlmoxarifados(bool juntaTexto)
{
    data::LimpaClausulaIn(1);
    for (const QString& linha : MAlmoxarifado->Lines()) {
        if (linha.isEmpty())
            continue;
        const std::string texto = linha.toStdString();
        data::InsereClausulaIn(1, Variant(StrToInt(texto)));
        if (juntaTexto)
            Almoxarifado += texto + ",";
    }
}

void TF_RBalancoPatrimonialFinanceiro::Btn_PesquisaAlmoxarifadoClick(QObject*)
{
    // The shared dialog goes with LibExit; a window the host left open says so.
    if (!search::F_PesquisaGlobal5)
        throw Exception("A pesquisa não está mais disponível: o módulo foi encerrado.");
    gravaAlmoxarifados(false);
    MAlmoxarifado->setFocus();
    const Variant empresa = cbxEmpresa->KeyValue();
    // No company chosen, like company 0, lists the warehouses of every company the user may see.
    std::string condicao;
    if (!empresa.IsEmptyOrNull() && empresa.AsDouble() != 0)
        condicao = " and  codigo_empresa = " + empresa.AsString();
    // The statement as the suite writes it, blanks included.
    const std::string sql = std::string("  select tmp.codigo_almoxarifado \"Código\"    ,   tmp.nome \"Descrição\"                from(select codigo_almoxarifado                  ,   nome                                 ,   ativo                               from korva_mat.almoxarifado             where korva.permissao_empresa(codigo_empresa) = 1            and not exists (select 1 from korva.clausula_in c where c.chave = 1 and c.numero = almoxarifado.codigo_almoxarifado)           ") +
                            condicao + "          and ativo  = 1    " + "         order by codigo_almoxarifado asc " + "       )tmp  ";
    const Variant escolhido =
        search::F_PesquisaGlobal5->Open(sql, 1, 1, 1, search::pgWordSearch, "Código");
    if (!escolhido.IsEmptyOrNull())
        MAlmoxarifado->AddLine(QString::fromStdString(escolhido.AsString()));
}

void TF_RBalancoPatrimonialFinanceiro::B_VisualizaClick(QObject* Sender)
{
    print::TF_Print_Form5::B_VisualizaClick(Sender);
    // No company is no balance sheet: never a run under a blank header.
    if (cbxEmpresa->KeyValue().IsEmptyOrNull()) {
        ui::MessageDlg(Q_Empresa.Active() && Q_Empresa.IsEmpty()
                           ? QStringLiteral("ATENÇÃO: O usuário não tem acesso a nenhuma empresa.")
                           : QStringLiteral("ATENÇÃO: É necessário informar a empresa."),
                       ui::MsgDlgType::Warning, ui::MsgDlgBtn::OK);
        cbxEmpresa->setFocus(Qt::OtherFocusReason);
        Abort();
    }
    // A field left with a date that does not exist has refused already; one
    // the focus never left refuses here, before its value reads as "none".
    for (forms::DateEdit* campo : {Edt_DataInicio, Edt_DataFim, Edt_DataBase})
        if (!campo->CheckDate())
            Abort();
    if (!data::ValidaPeriodo(Edt_DataInicio, Edt_DataFim, Edt_DataInicio->Date(), Edt_DataFim->Date()))
        Abort();
    // Figures valued at no date are no balance sheet.
    if (Edt_DataBase->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário informar a data base."), ui::MsgDlgType::Warning,
                       ui::MsgDlgBtn::OK);
        Edt_DataBase->setFocus(Qt::OtherFocusReason);
        Abort();
    }
    Almoxarifado.clear();
    gravaAlmoxarifados(true);
    if (Trim(Almoxarifado).empty()) {
        ui::MessageDlg(QStringLiteral("Atenção! O Almoxarifado deve ser informado!."), ui::MsgDlgType::Warning,
                       ui::MsgDlgBtn::OK);
        MAlmoxarifado->setFocus();
        Abort();
    }
    Almoxarifado.pop_back();

    // The keyed list is written above, before the consistent read begins:
    // what follows reads one moment of the database, on a thread of its own,
    // and every row the report needs is read before that moment ends.
    const BalancoParametros parametros = Parametros();
    std::unique_ptr<print::RunProgress> propria;
    print::RunProgress* progress = Progress();
    if (!progress) {
        propria = std::make_unique<print::RunProgress>(this);
        progress = propria.get();
    }
    progress->Read([&](print::RunProgress&) {
        Queries.Abre(parametros);
        Queries.ReadAll();
        Layout.ReadHeader();
    });
    Layout.myCheckBoxSaldoZero->checked = ChkBxOcultarSaldoZero->isChecked();

    if (Sender == B_Imprime) {
        Layout.ppReport.deviceType = "Printer";
        Layout.ppReport.showPrintDialog = true;
        progress->Print(Layout.ppReport);
        return;
    }
    Layout.ppReport.deviceType = "Screen";
    Layout.ppReport.UsePreparedPages(progress->Pages(Layout.ppReport));
    auto* preview = new print::TF_Preview(this);
    print::F_Preview = preview;
    // The preview saves what it shows: its pages as PDF, or the run's figures
    // as the balanco tool's workbook, with the header the pages carry.
    const BalancoCabecalho cabecalho = Cabecalho();
    const std::string usuario = Layout.ppNomeUsuario->GetText().toStdString();
    preview->OfferExport(
        [this, cabecalho, usuario](const QString& caminho) {
            GravaBalancoXlsx(Queries, caminho.toStdString(), cabecalho, usuario);
        },
        QStringLiteral("Balanço Patrimonial"));
    // A line of receivables, a bank account, inventory, payables or an
    // account opens the rows it sums, for this run's values.
    auto linhaDe = [this](const report::RowMark& m) -> std::optional<LinhaAberta> {
        if (m.pipeline == &Layout.ppBDEPipeline)
            return LinhaQueAbre(Queries.Qr_Relatorio, true, "ATIVO", m.row);
        if (m.pipeline == &Layout.ppBDEPipeline_Estoque)
            return LinhaQueAbre(Queries.Qr_Estoque, false, "ATIVO", m.row);
        if (m.pipeline == &Layout.ppBDEPipeline_Passivo)
            return LinhaQueAbre(Queries.Qr_Passivo, false, "PASSIVO", m.row);
        return std::nullopt;
    };
    preview->OfferRowOpening([linhaDe](const report::RowMark& m) { return linhaDe(m).has_value(); },
                             [this, linhaDe, preview, parametros](const report::RowMark& m) {
                                 const std::optional<LinhaAberta> l = linhaDe(m);
                                 if (!l)
                                     return;
                                 auto* janela = new TF_DetalheBalanco(preview);
                                 struct Libera {
                                     TF_DetalheBalanco* j;
                                     ~Libera() { j->Release(); }
                                 } libera{janela};
                                 // Saved through this report window's export window.
                                 janela->OnExportar = [this](db::Query& linhas, report::Report& listagem, int colunas) {
                                     exportar_relatorio(&linhas, &listagem, colunas);
                                 };
                                 janela->Abre(*l, parametros);
                                 janela->ShowModal();
                             });
    struct Release {
        print::TF_Preview* p;
        ~Release()
        {
            if (print::F_Preview == p)
                print::F_Preview = nullptr;
            p->Release();
        }
    } release{preview};
    preview->Execute(Layout.ppReport);
}

void ExibeFormulario(TF_RBalancoPatrimonialFinanceiro* janela, bool modal)
{
    const TDateTime servidor = data::DataServidor();
    const TDateTime local = ui::Services::Clock().Now();
    if (!modal) {
        janela->Show();
        return;
    }
    // Three hours (0.125 of a day) either way is still the same working moment.
    if (servidor.value - 0.125 > local.value || servidor.value + 0.125 < local.value) {
        ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::MsgDlgType::Warning, ui::MsgDlgBtn::OK);
    } else {
        janela->ShowModal();
    }
    if (auto* app = ui::Application::Instance(); app && app->Owns(janela))
        app->Free(janela);
    else
        delete janela;
}

void AbreBalancoPatrimonialFinanceiro(bool modal)
{
    auto* app = ui::Application::Instance();
    auto* janela = app->CreateForm<TF_RBalancoPatrimonialFinanceiro>(app);
    F_RBalancoPatrimonialFinanceiro = janela;
    ExibeFormulario(janela, modal);
}

} // namespace korva::balanco
