// The exports of the report window base: the query's rows as a workbook, the
// report as a PDF file, and the window that offers both.
#include "framework/print/TF_Print_Form5.h"

#include "framework/print/TF_RelatorioExportar.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/Services.h"
#include "platform/ui/WaitCursor.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <vector>

namespace korva::print {

namespace {

const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// Dates show as dates in the spreadsheet, in the module's own short date
// format; a time of day, when there is one, shows too.
struct DateStyles {
    explicit DateStyles(xlsx::XlsxWorkbook& wb)
        : date(wb.AddNumberFormat("dd/mm/yyyy")),
          dateTime(wb.AddNumberFormat("dd/mm/yyyy hh:mm:ss"))
    {
    }
    xlsx::XlsxWorkbook::Style For(TDateTime v) const { return IsMidnight(v) ? date : dateTime; }
    xlsx::XlsxWorkbook::Style date, dateTime;
};

bool perguntaSobrescrever(const QString& caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    return ui::MessageDlg(kSobrescrever, ui::MsgDlgType::Warning, ui::MsgDlgBtn::Yes | ui::MsgDlgBtn::No) == ui::mrYes;
}

bool numerico(const db::Field& f)
{
    return f.DataType() == db::FieldType::Float || f.DataType() == db::FieldType::Integer;
}

// A date alone: text that also carries a time of day is no date here, as
// the spreadsheet application's own reading would have it.
std::optional<TDateTime> leData(const std::string& texto)
{
    if (texto.find(':') != std::string::npos)
        return std::nullopt;
    return TryStrToDate(texto);
}

// Characters as the spreadsheet counts them for a column's width.
double larguraDe(const std::string& text)
{
    return QString::fromStdString(text).size();
}

} // namespace

void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& caminho)
{
    try {
        XLS.FileName = caminho;
        ++XLS.SheetCount;
        xlsx::XlsxWorkbook wb(caminho.toStdString());
        const int s = wb.AddSheet("Relatório");
        for (int i = 2; i <= XLS.SheetCount; ++i)
            wb.AddSheet("Sheet" + std::to_string(i));
        const DateStyles dates(wb);

        Q_Registro.First();
        const int n = Q_Registro.FieldCount();
        for (int c = 0; c < n; ++c)
            wb.WriteText(s, 0, c, Q_Registro.Fields(c).DisplayLabel());
        int row = 0;
        while (!Q_Registro.Eof()) {
            ++row;
            for (int c = 0; c < n; ++c) {
                const db::Field& f = Q_Registro.Fields(c);
                switch (f.DataType()) {
                case db::FieldType::Float:
                    wb.WriteNumber(s, row, c, f.AsFloat());
                    break;
                case db::FieldType::Integer:
                    wb.WriteNumber(s, row, c, f.AsInteger());
                    break;
                case db::FieldType::DateTime:
                    // No date at all is the number 0, not a day in 1899.
                    if (f.IsNull())
                        wb.WriteNumber(s, row, c, 0);
                    else
                        wb.WriteDateTime(s, row, c, f.AsDateTime(), dates.For(f.AsDateTime()));
                    break;
                default:
                    wb.WriteText(s, row, c, f.DisplayText());
                    break;
                }
            }
            Q_Registro.Next();
        }
        wb.Save();

        if (ui::MessageBox(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                           QStringLiteral(".:: Processo Concluído ::."), ui::mbYesNo | ui::mbIconQuestion) == ui::mrYes)
            AbrePlanilha(XLS.FileName);
    } catch (...) {
        ui::MessageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
                                      "OpenOffice."),
                       ui::MsgDlgType::Information, ui::MsgDlgBtn::OK);
    }
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& caminho, std::int32_t NumeroTotalColunas)
{
    if (!perguntaSobrescrever(caminho))
        return;
    if (NumeroTotalColunas == 0)
        NumeroTotalColunas = Q_Registro.FieldCount();
    if (NumeroTotalColunas < 0 || NumeroTotalColunas > Q_Registro.FieldCount())
        throw EInvalidOperation("Número de colunas a exportar (" + IntToStr(NumeroTotalColunas) +
                                ") maior que o número de campos da consulta (" + IntToStr(Q_Registro.FieldCount()) + ")");

    xlsx::XlsxWorkbook wb(caminho.toStdString());
    const int s = wb.AddSheet("Sheet1");
    const auto date = wb.AddNumberFormat("dd/mm/yyyy");
    // The spreadsheet's default width, in its character units.
    std::vector<double> larguras(static_cast<std::size_t>(NumeroTotalColunas), 8.43);
    std::vector<bool> alargada(larguras.size(), false);
    auto alarga = [&](int c, double comprimento, double folga) {
        auto& w = larguras[static_cast<std::size_t>(c)];
        if (w < comprimento) {
            w = comprimento + folga;
            alargada[static_cast<std::size_t>(c)] = true;
        }
    };

    Q_Registro.First();
    {
        ui::WaitCursor wait;
        int registro = 1;
        while (!Q_Registro.Eof()) {
            // The writer streams rows in order: the headers go before the
            // first record's cells.
            if (registro == 1) {
                for (int c = 0; c < NumeroTotalColunas; ++c) {
                    const std::string titulo = Q_Registro.Fields(c).DisplayLabel();
                    alarga(c, larguraDe(titulo), 3);
                    wb.WriteText(s, 0, c, titulo);
                }
            }
            for (int c = 0; c < NumeroTotalColunas; ++c) {
                const db::Field& f = Q_Registro.Fields(c);
                const std::string texto = f.AsString();
                if (!f.IsNull())
                    alarga(c, larguraDe(texto), 10);
                // The text decides the cell's kind; a number or date field
                // gives its own value, exact to the last digit.
                if (const auto numero = TryStrToFloat(texto))
                    wb.WriteNumber(s, registro, c, numerico(f) ? f.AsFloat() : *numero);
                else if (const auto data = leData(texto))
                    wb.WriteDateTime(s, registro, c, f.DataType() == db::FieldType::DateTime ? f.AsDateTime() : *data,
                                     date);
                else
                    wb.WriteText(s, registro, c, texto);
            }
            ++registro;
            Q_Registro.Next();
        }
    }
    for (int c = 0; c < NumeroTotalColunas; ++c)
        if (alargada[static_cast<std::size_t>(c)])
            wb.SetColumnWidth(s, c, larguras[static_cast<std::size_t>(c)]);
    wb.Save();
    ui::MessageDlg(kExportado, ui::MsgDlgType::Information, ui::MsgDlgBtn::OK);
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const QString& caminho)
{
    if (!perguntaSobrescrever(caminho))
        return;
    ppRelatorio.deviceType = "PDFFile";
    ppRelatorio.outputFileName = caminho.toStdString();
    ppRelatorio.showPrintDialog = false;
    ppRelatorio.Print();
    ui::MessageDlg(kExportado, ui::MsgDlgType::Information, ui::MsgDlgBtn::OK);
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                                        std::int32_t NumeroTotalColunas)
{
    ui::Application* app = ui::Application::Instance();
    TF_RelatorioExportar* janela = nullptr;
    if (app) {
        janela = app->CreateForm<TF_RelatorioExportar>(app);
    } else {
        janela = new TF_RelatorioExportar(nullptr);
        janela->AfterConstruction();
    }
    F_RelatorioExportar = janela;
    janela->Q_Registro = Q_Registro;
    janela->ppRelatorio = ppRelatorio;
    janela->NumeroTotalColunas = NumeroTotalColunas;
    QPointer<TF_RelatorioExportar> guard(janela);
    struct Release {
        QPointer<TF_RelatorioExportar>& w;
        ~Release()
        {
            if (w)
                w->Release();
        }
    } release{guard};
    janela->ShowModal();
}

void TF_Print_Form5::AbrePlanilha(const QString& caminho)
{
    if (AbrePlanilhaExcel(caminho) || AbrePlanilhaOpenOffice(caminho))
        return;
    ui::MessageBox(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum "
                                  "destes softwares estão instalado!"),
                   QStringLiteral(".:: Advertência ::."), ui::mbOK | ui::mbIconWarning);
}

// The program the desktop opens workbooks with, whichever spreadsheet it is.
bool TF_Print_Form5::AbrePlanilhaExcel(const QString& caminho)
{
    try {
        return ui::Services::OpenFile().Open(caminho);
    } catch (...) {
        return false;
    }
}

bool TF_Print_Form5::AbrePlanilhaOpenOffice(const QString& caminho)
{
    try {
        return ui::Services::OpenFile().OpenInOfficeSuite(caminho);
    } catch (...) {
        return false;
    }
}

} // namespace korva::print
