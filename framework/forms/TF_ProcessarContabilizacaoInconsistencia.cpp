#include "framework/forms/TF_ProcessarContabilizacaoInconsistencia.h"

#include "data/RotinasBanco.h"
#include "framework/print/PrintDialogRoute.h"
#include "framework/print/ToolGlyphs.h"
#include "framework/search/DataSource.h"
#include "framework/search/QueryTableModel.h"
#include "platform/core/SysUtils.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/SystemValue.h"
#include "platform/report/TextBlock.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <vector>

namespace korva::forms {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

struct Coluna {
    const char* campo;
    const char* titulo;
    int largura; // pixels; 0: the rest of the grid's width
};

const Coluna kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76}, {"DATA", "Data", 74},           {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},       {"DOCUMENTO", "Documento", 146}, {"DESCRICAO", "Descrição", 0},
};

const Coluna* colunaDoCampo(const QString& campo)
{
    for (const Coluna& c : kColunas)
        if (campo.compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The grid's titles: the caption of each shown column, centred, in the
// grid's own font; the query's column names stay underneath.
class TitulosGrade : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || !sourceModel())
            return QIdentityProxyModel::headerData(section, orientation, role);
        switch (role) {
        case Qt::DisplayRole:
            if (const Coluna* c = colunaDoCampo(sourceModel()->headerData(section, orientation).toString()))
                return QString::fromUtf8(c->titulo);
            return sourceModel()->headerData(section, orientation);
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        case Qt::FontRole: return {};
        default: return QIdentityProxyModel::headerData(section, orientation, role);
        }
    }

    // The description shows its first 250 characters on one line; where the
    // cell cuts it (the 250, a line break, the column's width) its tooltip
    // gives the whole text, as the printed list does.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::ToolTipRole || !sourceModel())
            return QIdentityProxyModel::data(index, role);
        auto* grade = qobject_cast<const QTableView*>(parent());
        if (!grade || !campoE(index.column(), "DESCRICAO"))
            return {};
        const QString mostrado = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
        QString inteiro = mostrado;
        for (int c = 0; c < sourceModel()->columnCount(); ++c)
            if (campoE(c, "DESCRICAO_ERRO"))
                inteiro = sourceModel()->index(index.row(), c).data(Qt::DisplayRole).toString();
        // The cell's text margins, as the style draws an item.
        const int margem = 2 * (grade->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1);
        const bool cortado = inteiro != mostrado || mostrado.contains(QLatin1Char('\n')) ||
                             grade->fontMetrics().horizontalAdvance(mostrado) > grade->columnWidth(index.column()) - margem;
        return cortado ? QVariant(inteiro) : QVariant();
    }

private:
    bool campoE(int column, const char* nome) const
    {
        return sourceModel()->headerData(column, Qt::Horizontal).toString().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
    }
};

// The grid in the blue of the suite's office-style grids.
const char* const kEstiloGrade =
    "QTableView { gridline-color: #c5d7ef; selection-background-color: #316ac5; selection-color: white; }"
    "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f9fe, stop:1 #c4d8f4);"
    " color: black; border: none; border-right: 1px solid #8caedc; border-bottom: 1px solid #8caedc; padding: 2px; }";
const char* const kEstiloRodape =
    "QFrame#cxGrid1Rodape { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3edfb, stop:1 #c4d8f4);"
    " border-top: 1px solid #8caedc; }";

using report::Align;
using report::FontSpec;
using report::RectMM;

const FontSpec kTitulo{QStringLiteral("Arial"), 14, true, false};
const FontSpec kItalico9{QStringLiteral("Arial"), 9, false, true};
const FontSpec kNormal8{QStringLiteral("Arial"), 8, false, false};
const FontSpec kNormal9{QStringLiteral("Arial"), 9, false, false};

report::Label& rotulo(report::Band& band, const char* texto, const RectMM& frame, const FontSpec& font,
                      Align align = Align::Left)
{
    auto& l = band.Add<report::Label>(QString::fromUtf8(texto), frame, font, align);
    // Labels take their text's width, keeping the edge they are aligned to.
    l.autoWidth = true;
    return l;
}

void executaBloco(const std::string& bloco)
{
    db::Query q("Data_Base");
    q.SetSQL({bloco});
    q.ExecSQL();
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QObject* owner)
    : TF_Single_Form5(owner), Q_Inconsistencia("Data_Base"), Q_Relatorio(Q_Inconsistencia)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    print::RoutePrintDialogThroughServices();
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    SetBorderIcons(true, true);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetClientSize(885, 560);

    // The pictures of the report windows' buttons, so the suite's windows look alike.
    B_Sair->SetGlyph(print::DrawGlyph(print::Glyph::Exit, 10));
    B_Sair->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    ToolButton1 = new ui::ToolButton(ToolBar1, ui::ToolButtonStyle::Divider);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolBar1->Add(ToolButton1);
    B_Imprime = new ui::SpeedButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->SetCaption(QStringLiteral("&Imprime"));
    B_Imprime->SetHint(QStringLiteral("Imprimir o relatório"));
    B_Imprime->SetFlat(true);
    B_Imprime->SetBoldNavyCaption(true);
    B_Imprime->setFont(B_Sair->font());
    B_Imprime->SetGlyph(print::DrawGlyph(print::Glyph::Print, 10));
    B_Imprime->setStyleSheet(B_Sair->styleSheet());
    ToolBar1->Add(B_Imprime);
    B_Imprime->setFixedSize(65, 26);
    B_Imprime->OnClick = ui::Bind(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    // A server error of the create handler is the opening flow's: it releases
    // the window, clears the rows and passes the error on. Through the
    // dispatch point it would show a second error box and then the list with
    // a blank header.
    OnCreate = [this, create = OnCreate](QObject* sender) {
        try {
            create(sender);
        } catch (...) {
            createFailure_ = std::current_exception();
        }
    };

    buildGrid();
    buildReport();

    Q_Inconsistencia.SetSQL({"select i.*", "     , substr(i.descricao_erro, 1, 250) descricao",
                             "  from korva_fis.inconsistencia_contabilizacao i", " order by i.data, i.especie"});
    Q_Inconsistencia.AfterOpen = [this](db::Query&) {
        DS_Inconsistencia->DataSetChanged();
        updateTotal();
    };
    Q_Inconsistencia.Open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
    // The grid goes with the window's widgets, after the query: it must not
    // read the query on its way out.
    Q_Inconsistencia.AfterOpen = nullptr;
    DS_Inconsistencia->SetDataSet(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    DS_Inconsistencia = new search::DataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(&Q_Inconsistencia);

    auto* area = new QWidget(this);
    auto* coluna = new QVBoxLayout(area);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    cxGrid1 = new QTableView(area);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setStyleSheet(QString::fromLatin1(kEstiloGrade));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setWordWrap(false);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    auto* dados = new search::QueryTableModel(DS_Inconsistencia, cxGrid1);
    auto* titulos = new TitulosGrade(cxGrid1);
    titulos->setSourceModel(dados);
    cxGrid1->setModel(titulos);
    coluna->addWidget(cxGrid1, 1);

    auto* rodape = new QFrame(area);
    rodape->setObjectName(QStringLiteral("cxGrid1Rodape"));
    rodape->setStyleSheet(QString::fromLatin1(kEstiloRodape));
    rodape->setFixedHeight(cxGrid1->fontMetrics().height() + 8);
    cxGrid1Total = new QLabel(rodape);
    cxGrid1Total->setObjectName(QStringLiteral("cxGrid1Total"));
    cxGrid1Total->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    coluna->addWidget(rodape, 0);
    AddClientControl(area, 1);

    connect(titulos, &QAbstractItemModel::modelReset, this, [this] { fitColumns(); });
    QHeaderView* h = cxGrid1->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, [this] { placeTotal(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { placeTotal(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { placeTotal(); });
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTotal(); });
    fitColumns();
}

void TF_ProcessarContabilizacaoInconsistencia::fitColumns()
{
    // The query lists every column of the table; the grid shows its six in
    // its own order and hides the rest (the full description among them).
    QAbstractItemModel* dados = static_cast<QIdentityProxyModel*>(cxGrid1->model())->sourceModel();
    QHeaderView* h = cxGrid1->horizontalHeader();
    const int colunas = dados->columnCount();
    auto campo = [&](int i) { return dados->headerData(i, Qt::Horizontal).toString(); };
    int lugar = 0;
    for (const Coluna& c : kColunas) {
        for (int i = 0; i < colunas; ++i) {
            if (campo(i).compare(QLatin1String(c.campo), Qt::CaseInsensitive) != 0)
                continue;
            h->moveSection(h->visualIndex(i), lugar++);
            if (c.largura > 0)
                cxGrid1->setColumnWidth(i, c.largura);
            break;
        }
    }
    for (int i = 0; i < colunas; ++i)
        cxGrid1->setColumnHidden(i, colunaDoCampo(campo(i)) == nullptr);
    placeTotal();
}

void TF_ProcessarContabilizacaoInconsistencia::placeTotal()
{
    QHeaderView* h = cxGrid1->horizontalHeader();
    int primeira = -1;
    for (int v = 0; v < h->count() && primeira < 0; ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            primeira = h->logicalIndex(v);
    const int x = cxGrid1->frameWidth() + (primeira < 0 ? 0 : h->sectionViewportPosition(primeira));
    const int largura = primeira < 0 ? 100 : h->sectionSize(primeira);
    cxGrid1Total->setGeometry(x + 3, 0, std::max(0, largura - 6), cxGrid1Total->parentWidget()->height());
}

void TF_ProcessarContabilizacaoInconsistencia::updateTotal()
{
    const int linhas = Q_Inconsistencia.Active() ? Q_Inconsistencia.RecordCount() : 0;
    cxGrid1Total->setText(QStringLiteral("Total:") + QString::fromStdString(FormatFloat(",0", linhas)));
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    using report::Line;
    report::PageSetup& papel = Relatorio.setup;
    papel.SetPaperSize(210.079, 296.863);
    papel.orientation = report::Orientation::Portrait;
    papel.marginTop = 6.35;
    papel.marginLeft = 6.35;
    papel.marginRight = 6.35;
    papel.marginBottom = 19.05;
    Relatorio.body.pipeline = &Q_Relatorio;
    Relatorio.BeforePrint = [this](report::Report& r) { RelatorioBeforePrint(r); };

    report::Band& cabecalho = Relatorio.pageHeader;
    cabecalho.height = 38.100;
    rotulo(cabecalho, "Relação Inconsistências Contabilização", {99.748, 11.377, 97.102, 5.821}, kTitulo, Align::Right);
    cabecalho.Add<Line>(RectMM{0.265, 18.256, 202.142, 1.058}, 0.75);
    rotulo(cabecalho, "Empresa:", {0.794, 20.638, 14.023, 3.969}, kItalico9);
    pplbEmpresa = &cabecalho.Add<report::Label>(QStringLiteral("-"), RectMM{15.610, 20.638, 113.242, 3.969}, kItalico9);
    pplbEmpresa->name = "pplbEmpresa";
    rotulo(cabecalho, "Período:", {2.117, 25.400, 12.700, 3.969}, kItalico9);
    pplbPeriodo = &cabecalho.Add<report::Label>(QStringLiteral("-"), RectMM{15.610, 25.400, 67.733, 3.969}, kItalico9);
    pplbPeriodo->name = "pplbPeriodo";
    cabecalho.Add<Line>(RectMM{0, 32.808, 202.142, 0.265}, 0.75);
    const struct {
        const char* texto;
        double esquerda;
    } titulos[] = {{"Empresa", 0.794},   {"Data", 13.229},      {"Chave", 40.217},
                   {"Espécie", 49.477}, {"Documento", 86.519}, {"Descrição", 107.950}};
    for (const auto& t : titulos)
        rotulo(cabecalho, t.texto, {t.esquerda, 33.338, 20, 3.704}, kNormal8);
    cabecalho.Add<Line>(RectMM{0, 37.306, 202.142, 0.265}, 0.75);

    report::Band& detalhe = Relatorio.body.detail;
    detalhe.height = 3.704;
    detalhe.Add<report::DataField>(&Q_Relatorio, "CODIGO_EMPRESA", RectMM{0.529, 0, 11.113, 3.704}, kNormal8, Align::Right);
    detalhe.Add<report::DataField>(&Q_Relatorio, "DATA", RectMM{13.229, 0, 16.933, 3.704}, kNormal8);
    detalhe.Add<report::DataField>(&Q_Relatorio, "CHAVE", RectMM{30.956, 0, 17.463, 3.704}, kNormal8, Align::Right);
    detalhe.Add<report::DataField>(&Q_Relatorio, "ESPECIE", RectMM{49.213, 0, 35.983, 3.704}, kNormal8);
    detalhe.Add<report::DataField>(&Q_Relatorio, "DOCUMENTO", RectMM{86.519, 0, 20.638, 3.704}, kNormal8);
    // The whole description, however long: the band grows to hold it.
    detalhe.Add<report::TextBlock>(&Q_Relatorio, "DESCRICAO_ERRO", RectMM{107.950, 0, 85.461, 3.704}, kNormal8).stretch = true;

    report::Band& rodape = Relatorio.pageFooter;
    rodape.height = 5.027;
    rodape.Add<Line>(RectMM{0, 0, 202.142, 1.058}, 0.75);
    rotulo(rodape, "Korva - Sistemas Corporativos - RB", {0, 0.529, 52.652, 3.969}, kNormal9);
    rotulo(rodape, "Emissão:", {138.377, 0.529, 14.023, 3.969}, kNormal9);
    rodape.Add<report::SystemValue>(report::SystemValue::Kind::PrintDateTime, RectMM{153.723, 0.529, 16.404, 3.969}, kNormal9)
        .autoWidth = true;
    rotulo(rodape, "Pag.:", {178.859, 0.529, 7.408, 3.969}, kNormal9);
    rodape.Add<report::SystemValue>(report::SystemValue::Kind::PageNumber, RectMM{194.998, 0.529, 1.852, 3.969}, kNormal9,
                                    Align::Right)
        .autoWidth = true;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // The session's company names the list only for a user who may see it.
    const std::int32_t empresa = data::EmpresaAtual();
    if (empresa <= 0 || data::EmpresaPermitida(empresa))
        sEmpresaContabil = QString::fromStdString(data::NomeEmpresa(empresa));
    const std::string inicio = DateToStr(data::DataServidor());
    sPeriodoContabil = QString::fromStdString(inicio + " a " + DateToStr(data::DataServidor()));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    Relatorio.deviceType = "Printer";
    Relatorio.showPrintDialog = true;
    Relatorio.Print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(report::Report&)
{
    pplbEmpresa->SetText(sEmpresaContabil);
    pplbPeriodo->SetText(sPeriodoContabil);
}

void ProcessarInconsistenciasContabeis()
{
    executaBloco("BEGIN"
                 "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
                 "END;");
    using Janela = TF_ProcessarContabilizacaoInconsistencia;
    QPointer<Janela> janela;
    std::exception_ptr falha;
    try {
        if (ui::Application* app = ui::Application::Instance()) {
            janela = app->CreateForm<Janela>(app);
        } else {
            janela = new Janela(nullptr);
            janela->AfterConstruction();
        }
        F_ProcessarContabilizacaoInconsistencia = janela;
        if (janela->CreateFailure())
            std::rethrow_exception(janela->CreateFailure());
        janela->Q_Inconsistencia.Close();
        janela->Q_Inconsistencia.Open();
        if (!janela->Q_Inconsistencia.IsEmpty())
            janela->ShowModal();
    } catch (...) {
        falha = std::current_exception();
    }
    if (janela)
        janela->Release();
    // The list holds only what this error recorded: the next one starts clean.
    executaBloco("BEGIN"
                 "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                 "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;"
                 "END;");
    if (falha)
        std::rethrow_exception(falha);
}

} // namespace korva::forms
