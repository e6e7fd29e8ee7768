#include "framework/search/TF_Consult_Form5.h"

#include "framework/print/ToolGlyphs.h"
#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/SearchCore.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include "platform/ui/WaitCursor.h"

#include <QPrinter>

namespace korva::search {

namespace {

ui::SpeedButton* toolButton(ui::ToolBar* bar, const char* name, const QString& caption, const QString& hint,
                            print::Glyph glyph)
{
    auto* b = new ui::SpeedButton(bar);
    print::StyleToolbarButton(*b, name, caption, hint, glyph);
    bar->Add(b);
    b->setFixedSize(65, 26);
    return b;
}

} // namespace

std::string OrderByLine(const std::string& fieldName)
{
    return "ORDER BY " + QuotedName(fieldName);
}

TF_Consult_Form5::TF_Consult_Form5(QObject* owner) : forms::TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    SetCaption(QStringLiteral("Consulta"));
    SetBorderIcons(true, true);
    B_Sair->SetHint(QStringLiteral("Fechar a janela"));
    B_Sair->SetGlyph(print::DrawGlyph(print::Glyph::Exit, 10));
    B_Sair->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));

    ToolButton1 = new ui::ToolButton(ToolBar1, ui::ToolButtonStyle::Divider);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolBar1->Add(ToolButton1);
    B_Localiza = toolButton(ToolBar1, "B_Localiza", QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                            print::Glyph::Find);
    b_detalhe = toolButton(ToolBar1, "b_detalhe", QStringLiteral("&Detalhes"),
                           QStringLiteral("Exibir detalhes do item selecionado"), print::Glyph::Details);
    b_imprime = toolButton(ToolBar1, "b_imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir os dados da consulta"),
                           print::Glyph::Print);
    b_grafico = toolButton(ToolBar1, "b_grafico", QStringLiteral("&Gráfico"), QStringLiteral("Exibir o gráfico da consulta"),
                           print::Glyph::Chart);
    b_grafico->SetVisible(false);

    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

QPrinter& TF_Consult_Form5::PrintDialog1()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    SetActiveControl(nullptr);
}

void TF_Consult_Form5::CliqueTitulo(DBGrid& grid, int column)
{
    ui::WaitCursor wait;
    DataSource* source = grid.GetDataSource();
    db::Query* query = source ? source->DataSet() : nullptr;
    if (!query || column < 0 || column >= query->FieldCount())
        return;
    const std::string field = query->Fields(column).FieldName();

    std::vector<std::string> lines = query->SQL();
    std::size_t o = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(TF_PesquisaGlobal5::kOrderByMarker) != std::string::npos)
            o = i;
    if (o != 0)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(o), lines.end());
    else
        lines.push_back(TF_PesquisaGlobal5::kWhereMarker);
    lines.push_back(TF_PesquisaGlobal5::kOrderByMarker);
    lines.push_back(OrderByLine(field));

    // The grid follows the query whether it reopens or not.
    struct Notify {
        DataSource* source;
        ~Notify() { source->DataSetChanged(); }
    } notify{source};
    query->SetSQL(lines);
    query->Open();
}

} // namespace korva::search
