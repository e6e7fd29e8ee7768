/*
 * Builds the printed balance sheet as a tree of bands, regions and subreports once, in the
 * constructor, and fills its header just before each print. The assets and liabilities regions sit
 * in one group footer, and the inventory region sits inside the assets summary, so each list
 * prints from its own pipeline in a fixed order. The pointers kept on the layout lead to elements
 * that the report owns. The logo and the user name can be read ahead with ReadHeader; otherwise
 * the before-print step asks for them itself.
 */
#include "reports/balanco/BalancoLayout.h"
#include "reports/balanco/BalancoStyle.h"

#include "data/RotinasBanco.h"
#include "platform/report/Box.h"
#include "platform/report/CheckBox.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/Region.h"
#include "platform/report/ReportImage.h"
#include "platform/report/SubReport.h"
#include "platform/report/SystemValue.h"

#include <utility>

namespace korva::balanco {

using report::Align;
using report::Band;
using report::DataField;
using report::FontSpec;
using report::Label;
using report::Line;
using report::RectMM;

namespace {

const FontSpec k10Bold{"Arial", 10, true};
const char* const kBankCode = "#000";

// Left of the assets and liabilities regions in the printable area, and their width.
constexpr double kRegionLeft = 1.323;
// Left plus width ends at 202.697, inside the 203.2 that the two 6.35 margins leave of a 215.9 mm
// wide Letter page. Widening a region or the margins has to keep that sum within the printable
// width.
constexpr double kRegionWidth = 201.374;
constexpr double kGapAfterAssets = 2.141;

// Designed band heights of the subreports; the regions' design heights are
// their sums, so the closing section keeps no room of its own beyond them.
constexpr double kAtivoTitle = 7.409, kAtivoDetail = 3.818, kAtivoSummary = 10.848;
// These two are not part of the assets height: the inventory prints inside the assets summary,
// whose 10.848 already covers its region (4.210 + 6.572 = 10.782).
constexpr double kEstoqueDetail = 3.440, kEstoqueSummary = 6.350;
constexpr double kPassivoTitle = 7.408, kPassivoDetail = 3.704, kPassivoSummary = 14.288;

// Fixed text, decoded as UTF-8 because the captions carry accents; saving this source in another
// encoding would garble them.
Label& Caption(Band& band, const char* text, const RectMM& frame, const FontSpec& font, Align align = Align::Left)
{
    return band.Add<Label>(QString::fromUtf8(text), frame, font, align);
}

// A value the before-print step fills: left edge fixed, as wide as its text.
Label& Value(Band& band, const char* name, const RectMM& frame, const FontSpec& font)
{
    // The text starts empty and the frames passed in have width 0, so the label depends on
    // autoWidth to show whatever is set later.
    Label& l = band.Add<Label>(QString(), frame, font);
    l.name = name;
    l.autoWidth = true;
    return l;
}

// Binds a column by name, so renaming a column in a query means changing the string here too; the
// compiler will not notice a mismatch. An empty format is the default for text columns.
DataField& Field(Band& band, report::DataPipeline* p, const char* field, const RectMM& frame, const FontSpec& font,
                 Align align = Align::Left, const char* format = "")
{
    DataField& f = band.Add<DataField>(p, field, frame, font, align);
    f.format = format;
    return f;
}

} // namespace

// The pipelines are declared before ppReport in the class, so they are built before the elements
// that hold their addresses and destroyed after them. Changing that declaration order would leave
// the report pointing at dead pipelines during destruction.
TBalancoLayout::TBalancoLayout(TBalancoQueries& queries)
    : ppBDEPipeline(queries.Qr_Relatorio),
      ppBDEPipeline_Estoque(queries.Qr_Estoque),
      ppBDEPipeline_Passivo(queries.Qr_Passivo),
      FonteLogotipo([] { return data::LogotipoEmpresa(); })
{
    ppReport.setup = report::PageSetup::Letter();
    ppReport.setup.orientation = report::Orientation::Portrait;
    ppReport.setup.SetMargins(6.35);
    ppReport.setup.documentName = "Report";

    // Page header.
    Band& h = ppReport.pageHeader;
    h.height = 41.540;
    ppImage1 = &h.Add<report::ReportImage>(RectMM{2.646, 0, 51.858, 20.373}, report::ReportImage::Fit::Stretch);
    ppImage1->name = "ppImage1";
    ppImage1->center = true;
    Caption(h, "Balanço Patrimonial", RectMM{153.447, 14.552, 49.212, 5.821}, k14Bold, Align::Right);
    h.Add<Line>(RectMM{2.646, 20.638, 200.228, 0});
    // The five captions end at the same right edge, 30.692 (here 10.319 + 20.373), and their
    // values start at 31.329. A caption that changes width needs its left moved by the same amount
    // to stay aligned.
    Caption(h, "Empresa Local:", RectMM{10.319, 22.490, 20.373, 3.704}, k8Italic, Align::Right);
    ppEmpresaLocal = &Value(h, "ppEmpresaLocal", RectMM{31.329, 22.490, 0, 3.704}, k8Italic);
    Caption(h, "Empresa:", RectMM{18.257, 26.228, 12.435, 3.705}, k8Italic, Align::Right);
    ppEmpresa = &Value(h, "ppEmpresa", RectMM{31.329, 26.228, 0, 3.705}, k8Italic);
    Caption(h, "Período:", RectMM{19.844, 29.973, 10.848, 3.704}, k8Italic, Align::Right);
    ppPeriodo = &Value(h, "ppPeriodo", RectMM{31.329, 29.973, 0, 3.704}, k8Italic);
    Caption(h, "Data Base:", RectMM{16.405, 33.849, 14.287, 3.705}, k8Italic, Align::Right);
    ppDataBase = &Value(h, "ppDataBase", RectMM{31.329, 33.849, 0, 3.705}, k8Italic);
    Caption(h, "Almoxarifado:", RectMM{12.701, 37.439, 17.991, 3.704}, k8Italic, Align::Right);
    ppAlmoxarifado = &Value(h, "ppAlmoxarifado", RectMM{31.329, 37.439, 0, 3.704}, k8Italic);
    myCheckBoxSaldoZero = &h.Add<report::CheckBox>(RectMM{141.614, 37.308, 6.350, 4.230});
    myCheckBoxSaldoZero->name = "myCheckBoxSaldoZero";
    Caption(h, "Ocultar Contas com Saldo Zero", RectMM{145.579, 37.572, 41.275, 3.704}, k8Italic);
    h.Add<report::Box>(RectMM{188.107, 36.314, 14.552, 5.027}, qRgb(201, 201, 201), false);
    Caption(h, "CTB004", RectMM{189.402, 36.771, 12.435, 4.233}, k10Bold);
    h.Add<Line>(RectMM{0.998, 41.253, 201.864, 0});

    // Page footer.
    Band& f = ppReport.pageFooter;
    f.height = 4.498;
    f.Add<Line>(RectMM{2.646, 0, 210.414, 0});
    // Longer than the room the layout gives it, the caption grows to the
    // right, ending well before the user name.
    Caption(f, kPublisher, RectMM{2.646, 0.529, 27.517, 3.704}, k8);
    ppNomeUsuario = &Value(f, "ppNomeUsuario", RectMM{77.788, 0.529, 0, 3.704}, k8);
    Caption(f, "Emissão:", RectMM{129.047, 0.529, 11.642, 3.703}, k8);
    f.Add<report::SystemValue>(report::SystemValue::Kind::PrintDateTime, RectMM{141.745, 0.529, 22.225, 3.704}, k8)
        .format = kPrintedAt;
    Caption(f, "Página:", RectMM{189.197, 0.529, 9.261, 3.704}, k8);
    f.Add<report::SystemValue>(report::SystemValue::Kind::PageNumber, RectMM{199.250, 0.529, 3.440, 3.703}, k8);

    // Main body: an empty detail per assets row, then the closing section in
    // the footer of a group that never breaks (no pipeline has DATA_SAIDA).
    ppReport.body.pipeline = &ppBDEPipeline;
    ppReport.body.detail.height = 0;
    report::Group& closing = ppReport.body.AddGroup(&ppBDEPipeline, "DATA_SAIDA");
    closing.header.height = 0;

    // 7.409 + 3.818 + 10.848 = 22.075, room for the title, one row and the summary.
    const double ativosHeight = kAtivoTitle + kAtivoDetail + kAtivoSummary;
    ppRegion_Ativos = &closing.footer.Add<report::Region>(RectMM{kRegionLeft, 0, kRegionWidth, ativosHeight});
    ppRegion_Ativos->name = "ppRegion_Ativos";
    // Reads the same pipeline as the main body. The body's own detail has height 0, so the rows
    // become visible only through this subreport.
    ppSubReport_Ativos =
        &ppRegion_Ativos->Add<report::SubReport>(RectMM{0, 0, kRegionWidth, ativosHeight}, &ppBDEPipeline);
    ppSubReport_Ativos->name = "ppSubReport_Ativos";
    {
        report::ReportBody& b = ppSubReport_Ativos->body;
        report::DataPipeline* p = &ppBDEPipeline;
        b.title.height = kAtivoTitle;
        Caption(b.title, "ATIVO", RectMM{2.117, 1.245, 9.260, 3.969}, k9Bold);
        b.detail.height = kAtivoDetail;
        // The receivables row fills DESCRICAO only, a bank row the account
        // columns only, so the first two share their place.
        Field(b.detail, p, "DESCRICAO", RectMM{1.588, 0, 102.923, 3.440}, k8);
        Field(b.detail, p, "NUMERO_CONTA", RectMM{1.588, 0, 23.468, 3.440}, k8);
        Field(b.detail, p, "DESCRICAO_CONTA", RectMM{25.539, 0, 78.846, 3.440}, k8);
        Field(b.detail, p, "CODIGO_BANCO", RectMM{105.998, 0, 6.613, 3.440}, k8, Align::Left, kBankCode);
        Field(b.detail, p, "NOME_BANCO", RectMM{113.515, 0, 53.181, 3.440}, k8);
        Field(b.detail, p, "VALOR_TOTAL", RectMM{168.275, 0, 33.602, 3.440}, k8, Align::Right, kMoney);
        b.summary.height = kAtivoSummary;
        // Placed in the summary, so the inventory follows the last assets row and still belongs to
        // the assets region that the liabilities are placed under.
        ppRegion_Estoque = &b.summary.Add<report::Region>(RectMM{0.617, 4.210, kRegionWidth, 6.572});
        ppRegion_Estoque->name = "ppRegion_Estoque";
    }
    // The inventory subreport starts 0.847 and 5.020 from the summary band's corner.
    ppSubReport_Estoque = &ppRegion_Estoque->Add<report::SubReport>(
        RectMM{0.847 - 0.617, 5.020 - 4.210, kRegionWidth, kEstoqueDetail + kEstoqueSummary}, &ppBDEPipeline_Estoque);
    ppSubReport_Estoque->name = "ppSubReport_Estoque";
    {
        report::ReportBody& b = ppSubReport_Estoque->body;
        report::DataPipeline* p = &ppBDEPipeline_Estoque;
        b.title.height = 0;
        b.detail.height = kEstoqueDetail;
        // CONTA and DESCRICAO_CONTA lie within the room DESCRICAO takes (1.523 to 113.233), so a
        // row that filled all three would print one text over another.
        Field(b.detail, p, "CONTA", RectMM{1.588, 0, 11.534, 3.440}, k8, Align::Right);
        Field(b.detail, p, "DESCRICAO", RectMM{1.523, 0, 111.710, 3.439}, k8);
        Field(b.detail, p, "DESCRICAO_CONTA", RectMM{14.324, 0, 99.007, 3.440}, k8);
        Field(b.detail, p, "VALOR", RectMM{168.275, 0, 33.536, 3.439}, k8, Align::Right, kMoney);
        b.summary.height = kEstoqueSummary;
        b.summary.Add<Line>(RectMM{1.436, 0.265, 201.877, 0});
        // The total is a column of the query, not a sum made by the report; a change to which rows
        // are listed must be matched in the query.
        Field(b.summary, p, "TOTAL_GERAL_ATIVO", RectMM{168.275, 0.529, 33.458, 3.440}, k8Bold, Align::Right, kMoney);
    }

    const double passivoHeight = kPassivoTitle + kPassivoDetail + kPassivoSummary;
    // With the heights above, 22.075 + 2.141 = 24.216. This is the designed top only; the
    // PlaceBelow call repeats the same gap relative to the assets region, so both must use the one
    // constant.
    const double passivoTop = ativosHeight + kGapAfterAssets;
    ppRegion_Passivo =
        &closing.footer.Add<report::Region>(RectMM{kRegionLeft, passivoTop, kRegionWidth, passivoHeight});
    ppRegion_Passivo->name = "ppRegion_Passivo";
    ppRegion_Passivo->PlaceBelow(*ppRegion_Ativos, kGapAfterAssets);
    ppSubReport_Passivo =
        &ppRegion_Passivo->Add<report::SubReport>(RectMM{0, 0, kRegionWidth, passivoHeight}, &ppBDEPipeline_Passivo);
    ppSubReport_Passivo->name = "ppSubReport_Passivo";
    {
        report::ReportBody& b = ppSubReport_Passivo->body;
        report::DataPipeline* p = &ppBDEPipeline_Passivo;
        b.title.height = kPassivoTitle;
        Caption(b.title, "PASSIVO", RectMM{2.381, 1.245, 13.759, 3.968}, k9Bold);
        b.detail.height = kPassivoDetail;
        Field(b.detail, p, "DESCRICAO", RectMM{2.315, 0, 110.237, 3.439}, k8);
        // As in the inventory, the account columns share their place with DESCRICAO, so a row is
        // expected to fill one or the other.
        Field(b.detail, p, "CONTA", RectMM{2.251, 0, 11.534, 3.440}, k8, Align::Right);
        Field(b.detail, p, "DESCRICAO_CONTA", RectMM{14.811, 0, 97.681, 3.440}, k8);
        Field(b.detail, p, "VALOR", RectMM{168.275, 0, 33.602, 3.440}, k8, Align::Right, kMoney);
        // The lowest caption ends exactly at this height (10.583 + 3.705 = 14.288), so another
        // line below it needs a larger kPassivoSummary, which also feeds the region and footer
        // heights.
        b.summary.height = kPassivoSummary;
        b.summary.Add<Line>(RectMM{2.049, 0.143, 199.685, 0});
        Field(b.summary, p, "TOTAL_PASSIVO", RectMM{168.275, 0.528, 33.602, 3.440}, k8Bold, Align::Right, kMoney);
        Caption(b.summary, "PREJUÍZO ACUMULADO NO PERÍODO", RectMM{2.381, 7.144, 56.713, 3.704}, k8Bold);
        Field(b.summary, p, "PREJUIZO_ACUMULADO", RectMM{168.275, 7.025, 33.602, 3.440}, k8Bold, Align::Right, kMoney);
        Caption(b.summary, "Diferença de Balanço", RectMM{2.381, 10.583, 30.163, 3.705}, k8Bold);
        Field(b.summary, p, "DIFERENCA_BALANCO", RectMM{168.275, 10.643, 33.602, 3.440}, k8Bold, Align::Right, kMoney);
    }
    // 24.216 + 25.400 = 49.616, the bottom of the liabilities region.
    closing.footer.height = passivoTop + passivoHeight;

    // The handler keeps this object's address, which stays valid because the class can be neither
    // copied nor moved.
    ppReport.BeforePrint = [this](report::Report&) { ppReportBeforePrint(); };
}

TBalancoLayout::~TBalancoLayout() = default;

// Shared by ReadHeader and the before-print step, whichever comes first. A hidden image leaves the
// tag at 0, so the logo can still be read once it is shown. A source that is unset or returns null
// uses up the attempt too, so a replacement FonteLogotipo must be set before the first call.
void TBalancoLayout::readLogo()
{
    // The tag goes up before the attempt: a logo that failed once is not
    // asked for again while this layout lives.
    if (ppImage1->visible && ppImage1->tag == 0) {
        ppImage1->tag = 1;
        // Any failure ends here with an empty picture, so a missing logo does not stop the print,
        // unlike an error while reading the user name.
        try {
            std::unique_ptr<QImage> logo = FonteLogotipo ? FonteLogotipo() : nullptr;
            if (logo)
                ppImage1->image = *logo;
        } catch (...) {
            ppImage1->Clear();
        }
    }
}

// Call it before Print. If reading the user name throws, the error reaches the caller and
// nomeUsuario_ keeps its earlier value.
void TBalancoLayout::ReadHeader()
{
    readLogo();
    nomeUsuario_ = data::UsuarioBanco();
}

void TBalancoLayout::ppReportBeforePrint()
{
    readLogo();
    if (Cabecalho) {
        // Called once and kept, so all the header fields come from the same reading of the source.
        const BalancoCabecalho c = Cabecalho();
        ppEmpresaLocal->SetText(c.empresaLocal);
        ppEmpresa->SetText(c.empresa);
        ppPeriodo->SetText(c.periodo);
        ppDataBase->SetText(c.dataBase);
        ppAlmoxarifado->SetText(c.almoxarifado);
        myCheckBoxSaldoZero->checked = c.ocultarSaldoZero;
    }
    // Taking the stored name also empties it, so it serves one print: after one ReadHeader and two
    // prints, the first uses the stored name and the second asks the server again. The test is on
    // the optional, so a stored empty name still counts as read.
    ppNomeUsuario->SetText(nomeUsuario_ ? *std::exchange(nomeUsuario_, std::nullopt) : data::UsuarioBanco());
}

} // namespace korva::balanco
