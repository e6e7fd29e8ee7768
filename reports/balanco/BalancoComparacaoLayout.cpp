/*
 * Builds the comparison page once, in the constructor, and keeps pointers to the few labels whose
 * text changes from run to run. ReadHeader then supplies the logo and the user's name, and
 * Preenche the header texts and one pipeline row per compared line; both belong before ppReport
 * prints. Each row carries its description and figures in one of two sets of columns, plain or
 * bold, with the other set null. The fields of both sets lie on the same frames, so a line shows
 * in one typeface without any logic at print time.
 */
#include "reports/balanco/BalancoComparacaoLayout.h"
#include "reports/balanco/BalancoStyle.h"

#include "data/RotinasBanco.h"
#include "platform/report/CheckBox.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/ReportImage.h"
#include "platform/report/SystemValue.h"

#include <memory>

namespace korva::balanco {

using report::Align;
using report::Band;
using report::DataField;
using report::FontSpec;
using report::Label;
using report::Line;
using report::RectMM;

namespace {

// Landscape: five figures side by side leave the descriptions their room.
// Columns in the printable width (266.7 mm on Letter).
constexpr double kLargura = 264.0;
// Positions and widths are in millimetres and depend on each other: a column has to end before the
// next begins. The description, for example, ends at 27 + 84 = 111 and the bank starts at 112.
constexpr double kContaX = 2.0, kContaW = 24.0;
constexpr double kDescricaoX = 27.0, kDescricaoW = 84.0;
constexpr double kBancoX = 112.0, kBancoW = 40.0;
// The three amount columns stand 30 mm apart with a width of 28, which leaves 2 mm between
// right-aligned figures. The percentage column ends at 243 + 22 = 265, still inside the 266.7 mm
// available.
constexpr double kValorX = 153.0, kComparadoX = 183.0, kVariacaoX = 213.0, kValorW = 28.0;
constexpr double kPercentualX = 243.0, kPercentualW = 22.0;
constexpr double kLinha = 3.704;

// Fields of the pipeline: a line's texts and figures, the figures of the
// headings and totals under names of their own (printed in bold).
const std::vector<std::string> kCampos = {"GRUPO",       "CONTA",       "DESCRICAO",   "BANCO",      "VALOR",
                                          "COMPARADO",   "VARIACAO",    "PERCENTUAL",  "DESCRICAO_D", "VALOR_D",
                                          "COMPARADO_D", "VARIACAO_D",  "PERCENTUAL_D"};

// For text fixed at construction. The literals hold accented letters, hence the decoding from
// UTF-8.
Label& Caption(Band& band, const char* text, const RectMM& frame, const FontSpec& font, Align align = Align::Left)
{
    return band.Add<Label>(QString::fromUtf8(text), frame, font, align);
}

// Creates an empty label for Preenche or ReadHeader to fill, and returns it so that the
// constructor can keep its address. Left-aligned labels get autoWidth, which is why their callers
// pass a frame of width 0; right-aligned ones need the real column width to align against.
Label& Value(Band& band, const RectMM& frame, const FontSpec& font, Align align = Align::Left)
{
    Label& l = band.Add<Label>(QString(), frame, font, align);
    l.autoWidth = align == Align::Left;
    return l;
}

// The field name has to be one of kCampos, since those are the columns the pipeline is created
// with.
void Field(Band& band, report::DataPipeline* p, const char* field, const RectMM& frame, const FontSpec& font,
           Align align = Align::Left, const char* format = "")
{
    band.Add<DataField>(p, field, frame, font, align).format = format;
}

} // namespace

// The pipeline is declared before the report in the class, so it is built first and destroyed
// last, and the pointers the report's body and fields hold to it stay valid throughout.
TBalancoComparacaoLayout::TBalancoComparacaoLayout() : ppLinhas(kCampos)
{
    // Letter() replaces the whole setup, so it comes before the orientation and margins. On its
    // side the page is 279.4 mm wide, and two margins of 6.35 leave 266.7.
    ppReport.setup = report::PageSetup::Letter();
    ppReport.setup.orientation = report::Orientation::Landscape;
    ppReport.setup.SetMargins(6.35);
    ppReport.setup.documentName = "Report";

    Band& h = ppReport.pageHeader;
    logo_ = &h.Add<report::ReportImage>(RectMM{2.646, 0, 51.858, 20.373}, report::ReportImage::Fit::Stretch);
    logo_->center = true;
    Caption(h, "Balanço Patrimonial - Comparação", RectMM{kLargura - 90, 14.552, 90, 5.821}, k14Bold, Align::Right);
    h.Add<Line>(RectMM{2.646, 20.638, kLargura - 2.646, 0});
    // Pairs each caption with the member that will point to its value label. The order here is the
    // printed order, and a new parameter needs only a new row because everything below is placed
    // from y.
    const struct {
        const char* rotulo;
        report::Label** valor;
    } parametros[] = {{"Empresa Local:", &empresaLocal_}, {"Empresa:", &empresa_},     {"Período:", &periodo_},
                      {"Data Base:", &dataBase_},         {"Comparado com:", &dataComparada_},
                      {"Almoxarifado:", &almoxarifado_}};
    double y = 22.490;
    for (const auto& p : parametros) {
        Caption(h, p.rotulo, RectMM{4.0, y, 26.7, kLinha}, k8Italic, Align::Right);
        *p.valor = &Value(h, RectMM{31.329, y, 0, kLinha}, k8Italic);
        y += 3.74;
    }
    // After six rows y is 22.490 + 6 × 3.74 = 44.93, one row past the last. Stepping back puts the
    // check box and its caption beside "Almoxarifado:", at about 41.2.
    ocultarSaldoZero_ = &h.Add<report::CheckBox>(RectMM{kLargura - 60, y - 3.87, 6.350, 4.230});
    Caption(h, "Ocultar Contas com Saldo Zero", RectMM{kLargura - 55, y - 3.74, 41.275, kLinha}, k8Italic);
    h.Add<Line>(RectMM{1.0, y + 0.6, kLargura - 1.0, 0});
    // The column headings, on every page.
    const double t = y + 1.4;
    Caption(h, "Conta", RectMM{kContaX, t, kContaW, kLinha}, k8Bold);
    Caption(h, "Descrição", RectMM{kDescricaoX, t, kDescricaoW, kLinha}, k8Bold);
    Caption(h, "Banco", RectMM{kBancoX, t, kBancoW, kLinha}, k8Bold);
    // These two headings carry the dates of the run, so they are left empty here and set by
    // Preenche.
    colunaValor_ = &Value(h, RectMM{kValorX, t, kValorW, kLinha}, k8Bold, Align::Right);
    colunaComparado_ = &Value(h, RectMM{kComparadoX, t, kValorW, kLinha}, k8Bold, Align::Right);
    Caption(h, "Variação", RectMM{kVariacaoX, t, kValorW, kLinha}, k8Bold, Align::Right);
    Caption(h, "Variação %", RectMM{kPercentualX, t, kPercentualW, kLinha}, k8Bold, Align::Right);
    h.Add<Line>(RectMM{1.0, t + kLinha + 0.5, kLargura - 1.0, 0});
    // The height follows from the last rule drawn, so the band grows with the parameter rows.
    h.height = t + kLinha + 1.5;

    Band& f = ppReport.pageFooter;
    f.height = 4.498;
    f.Add<Line>(RectMM{2.646, 0, kLargura - 2.646, 0});
    Caption(f, kPublisher, RectMM{2.646, 0.529, 27.517, kLinha}, k8);
    usuario_ = &Value(f, RectMM{100.0, 0.529, 0, kLinha}, k8);
    Caption(f, "Emissão:", RectMM{180.0, 0.529, 11.642, kLinha}, k8);
    f.Add<report::SystemValue>(report::SystemValue::Kind::PrintDateTime, RectMM{192.7, 0.529, 22.225, kLinha}, k8)
        .format = kPrintedAt;
    Caption(f, "Página:", RectMM{kLargura - 16.5, 0.529, 9.261, kLinha}, k8);
    f.Add<report::SystemValue>(report::SystemValue::Kind::PageNumber, RectMM{kLargura - 6.0, 0.529, 6.0, kLinha}, k8);

    report::DataPipeline* p = &ppLinhas;
    ppReport.body.pipeline = p;
    report::Group& secao = ppReport.body.AddGroup(p, "GRUPO");
    secao.header.height = 6.5;
    Field(secao.header, p, "GRUPO", RectMM{kContaX, 1.8, 40, 3.969}, k9Bold);
    secao.footer.height = 2.5;

    Band& d = ppReport.body.detail;
    d.height = kLinha;
    Field(d, p, "CONTA", RectMM{kContaX, 0, kContaW, 3.44}, k8);
    Field(d, p, "DESCRICAO", RectMM{kDescricaoX, 0, kDescricaoW, 3.44}, k8);
    // Lies on the same frame as DESCRICAO. Preenche leaves one of the two null in each row;
    // filling both would print one text over the other.
    Field(d, p, "DESCRICAO_D", RectMM{kDescricaoX, 0, kDescricaoW, 3.44}, k8Bold);
    Field(d, p, "BANCO", RectMM{kBancoX, 0, kBancoW, 3.44}, k8);
    const struct {
        const char* normal;
        const char* destaque;
        double x, w;
    } figuras[] = {{"VALOR", "VALOR_D", kValorX, kValorW},
                   {"COMPARADO", "COMPARADO_D", kComparadoX, kValorW},
                   {"VARIACAO", "VARIACAO_D", kVariacaoX, kValorW},
                   {"PERCENTUAL", "PERCENTUAL_D", kPercentualX, kPercentualW}};
    // Plain and bold versions of a figure share a frame for the same reason. The percentage takes
    // the money format too.
    for (const auto& c : figuras) {
        Field(d, p, c.normal, RectMM{c.x, 0, c.w, 3.44}, k8, Align::Right, kMoney);
        Field(d, p, c.destaque, RectMM{c.x, 0, c.w, 3.44}, k8Bold, Align::Right, kMoney);
    }
}

TBalancoComparacaoLayout::~TBalancoComparacaoLayout() = default;

// Only the logo may fail quietly. Reading the user's name is outside the try, so an exception
// there reaches the caller. When no logo is returned, the image already set stays as it is.
void TBalancoComparacaoLayout::ReadHeader()
{
    try {
        if (std::unique_ptr<QImage> logo = data::LogotipoEmpresa())
            logo_->image = *logo;
    } catch (...) {
        // The page prints without the logo, as the balance sheet does.
        logo_->Clear();
    }
    usuario_->SetText(data::UsuarioBanco());
}

void TBalancoComparacaoLayout::Preenche(const std::vector<LinhaComparada>& linhas, const BalancoCabecalho& cabecalho,
                                        const QString& dataComparada)
{
    empresaLocal_->SetText(cabecalho.empresaLocal);
    empresa_->SetText(cabecalho.empresa);
    periodo_->SetText(cabecalho.periodo);
    dataBase_->SetText(cabecalho.dataBase);
    dataComparada_->SetText(dataComparada);
    almoxarifado_->SetText(cabecalho.almoxarifado);
    ocultarSaldoZero_->checked = cabecalho.ocultarSaldoZero;
    colunaValor_->SetText(QStringLiteral("Em ") + cabecalho.dataBase);
    colunaComparado_->SetText(QStringLiteral("Em ") + dataComparada);

    // Drops the rows of an earlier call, so the same layout can be filled again for another print.
    ppLinhas.Clear();
    for (const LinhaComparada& l : linhas) {
        // Null rather than zero, so that a line with no earlier figure prints a blank and not a
        // variation of 0%.
        const Variant percentual = l.percentual ? Variant::FromDouble(*l.percentual) : Variant::Null();
        const Variant descricao = Variant::FromString(l.linha.descricao);
        const Variant figuras[] = {Variant::FromDouble(l.linha.valor), Variant::FromDouble(l.comparado),
                                   Variant::FromDouble(l.variacao), percentual};
        const bool d = l.linha.destaque;
        // Values go in by position, in the order of kCampos: group, account, plain description,
        // bank, four plain figures, then the bold description and its four figures, 13 in all. A
        // change to one list has to be made in the other at the same place.
        ppLinhas.AddRow({Variant::FromString(l.linha.grupo), Variant::FromString(l.linha.conta),
                         d ? Variant::Null() : descricao, Variant::FromString(l.linha.banco),
                         d ? Variant::Null() : figuras[0], d ? Variant::Null() : figuras[1],
                         d ? Variant::Null() : figuras[2], d ? Variant::Null() : figuras[3],
                         d ? descricao : Variant::Null(), d ? figuras[0] : Variant::Null(),
                         d ? figuras[1] : Variant::Null(), d ? figuras[2] : Variant::Null(),
                         d ? figuras[3] : Variant::Null()});
    }
}

} // namespace korva::balanco
