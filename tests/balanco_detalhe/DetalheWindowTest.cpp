// The rows a line of the balance sheet opens add up to the line: for every
// line of a demo database's run that opens (receivables, inventory, payables,
// each account on its side, bank accounts with their running balance), the
// detail window's total equals the printed figure, on either server; rows
// past the end open nothing.
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/ui/SpeedButton.h"
#include "reports/balanco/TF_DetalheBalanco.h"
#include "framework/print/TF_Print_Form5.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestServices.h"
#include "tests/support/WorkbookReader.h"
#include "tests/support/TestDatabase.h"
#include "tools/balanco/BalancoRun.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace korva;

namespace {

server::DemoOptions Demo()
{
    server::DemoOptions o;
    o.scale = 0.1;
    o.today = std::floor(Date().value);
    return o;
}

// The run of the last twelve months for a company (0: every company the
// user may see) and warehouses, on Data_Base.
balanco::BalancoParametros Roda(double today, double empresa, std::vector<std::string> almoxarifados,
                                balanco::TBalancoQueries& queries)
{
    tools::BalancoOptions opt;
    opt.empresa = empresa;
    opt.de = TDateTime(today - 365);
    opt.ate = TDateTime(today);
    opt.base = TDateTime(today);
    opt.almoxarifados = std::move(almoxarifados);
    return tools::AbreBalanco(opt, queries);
}

} // namespace

TEST(DetalheBalanco, EveryOpenedLineSumsToItsFigure)
{
    const server::DemoOptions o = Demo();
    const test::TestDatabase database("detalhe", o);
    // Company 1's bank account enters the flow, so the run has a bank line.
    database.OwnerLogin()->Execute("update korva_fin.conta_corrente set incide_fluxo = 1 where codigo_empresa = 1", {});
    auto session = database.Login();
    db::Database conexao("Data_Base");
    conexao.AttachHandle(session->Handle());

    balanco::TBalancoQueries queries;
    const balanco::BalancoParametros p = Roda(o.today, 1, {"1", "2", "3"}, queries);

    struct Fonte {
        db::Query& q;
        bool relatorio;
        const char* grupo;
    };
    int abertas = 0, bancos = 0;
    for (const Fonte& f : {Fonte{queries.Qr_Relatorio, true, "ATIVO"}, Fonte{queries.Qr_Estoque, false, "ATIVO"},
                           Fonte{queries.Qr_Passivo, false, "PASSIVO"}}) {
        int linhas = 0;
        for (f.q.First(); !f.q.Eof(); f.q.Next())
            ++linhas;
        for (int row = 0; row < linhas; ++row) {
            const std::optional<balanco::LinhaAberta> l = balanco::LinhaQueAbre(f.q, f.relatorio, f.grupo, row);
            ASSERT_TRUE(l.has_value()) << f.grupo << " row " << row;
            balanco::TF_DetalheBalanco janela;
            janela.Abre(*l, p);
            EXPECT_TRUE(janela.Confere()) << l->texto.toStdString() << ": " << janela.Total() << " vs " << l->figura;
            EXPECT_NE(janela.windowTitle().indexOf(l->texto), -1);
            if (l->detalhe == balanco::Detalhe::Bancos) {
                // The balance after the last day is the line's figure.
                ++bancos;
                double ultimo = 0;
                for (janela.Q_Detalhe.First(); !janela.Q_Detalhe.Eof(); janela.Q_Detalhe.Next())
                    ultimo = janela.Q_Detalhe.FieldByName("SALDO").AsFloat();
                EXPECT_NEAR(ultimo, l->figura, 0.005) << l->texto.toStdString();
            }
            ++abertas;
        }
        EXPECT_FALSE(balanco::LinhaQueAbre(f.q, f.relatorio, f.grupo, linhas).has_value());
    }
    EXPECT_GE(abertas, 5);
    EXPECT_EQ(bancos, 1);

    // The receivables' rows print as a listing with the footer's total, and
    // Exportar hands the rows and that listing to the report window's export.
    const std::optional<balanco::LinhaAberta> receber = balanco::LinhaQueAbre(queries.Qr_Relatorio, true, "ATIVO", 0);
    ASSERT_TRUE(receber.has_value());
    balanco::TF_DetalheBalanco janela;
    int exportadas = 0;
    janela.OnExportar = [&](db::Query& linhas, report::Report& listagem, int colunas) {
        EXPECT_EQ(&linhas, &janela.Q_Detalhe);
        EXPECT_EQ(&listagem, &janela.Listagem);
        EXPECT_EQ(colunas, janela.Q_Detalhe.FieldCount());
        ++exportadas;
    };
    janela.Abre(*receber, p);
    ASSERT_TRUE(janela.B_Exportar->isVisibleTo(&janela));
    janela.B_ExportarClick(nullptr);
    EXPECT_EQ(exportadas, 1);
    QTemporaryDir dir;
    janela.Listagem.deviceType = "PDFFile";
    janela.Listagem.outputFileName = dir.filePath("detalhe.pdf").toStdString();
    janela.Listagem.Print();
    const QString texto = test::PdfText(dir.filePath("detalhe.pdf"));
    EXPECT_TRUE(texto.contains("Valor Atualizado")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(janela.L_Total->text().section("Total: ", 1))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("CONTAS A RECEBER")) << texto.toStdString();

    // What the export window saves as a workbook reads back as the grid shows
    // it: the columns' titles, every row, the values to the last digit.
    test::TestServices services;
    print::TF_Print_Form5 relatorio;
    const QString planilha = dir.filePath("detalhe.xlsx");
    relatorio.exportar_excel(janela.Q_Detalhe, planilha, janela.Q_Detalhe.FieldCount());
    const test::Workbook wb = test::ReadWorkbook(planilha.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    const test::WorkbookSheet& folha = wb.sheets.at(0);
    db::Query& q = janela.Q_Detalhe;
    const int valor = q.FieldByName("VALOR_ATUALIZADO").Index();
    for (int c = 0; c < q.FieldCount(); ++c) {
        ASSERT_NE(folha.at(1, c + 1), nullptr);
        EXPECT_EQ(folha.at(1, c + 1)->text, q.Fields(c).DisplayLabel());
    }
    int linha = 2;
    for (q.First(); !q.Eof(); q.Next(), ++linha) {
        const test::WorkbookCell* celula = folha.at(linha, valor + 1);
        ASSERT_NE(celula, nullptr) << linha;
        EXPECT_EQ(celula->number, q.Fields(valor).AsFloat()) << linha;
    }
    EXPECT_GT(linha, 3) << "the receivables' list has rows";
    EXPECT_EQ(folha.maxRow, linha - 1);
}

// A login limited to company 2 that runs "every company" sees company 2's
// rows only, in every list a line opens.
TEST(DetalheBalanco, ListsHoldOnlyTheUsersCompanies)
{
    const server::DemoOptions o = Demo();
    test::TestDatabase database("direitos", o);
    database.SetUser("restrito2", "Senha-Restrita-2", {2});
    auto session = database.Login("restrito2", "Senha-Restrita-2");
    session->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;", {});
    db::Database conexao("Data_Base");
    conexao.AttachHandle(session->Handle());

    balanco::TBalancoQueries queries;
    const balanco::BalancoParametros p = Roda(o.today, 0, {"1", "2", "3", "4", "5"}, queries);
    int comEmpresa = 0;
    for (auto [q, relatorio, grupo] : {std::tuple<db::Query*, bool, const char*>{&queries.Qr_Relatorio, true, "ATIVO"},
                                       {&queries.Qr_Estoque, false, "ATIVO"}, {&queries.Qr_Passivo, false, "PASSIVO"}}) {
        for (int row = 0;; ++row) {
            const std::optional<balanco::LinhaAberta> l = balanco::LinhaQueAbre(*q, relatorio, grupo, row);
            if (!l)
                break;
            balanco::TF_DetalheBalanco janela;
            janela.Abre(*l, p);
            EXPECT_TRUE(janela.Confere()) << l->texto.toStdString();
            db::Query& d = janela.Q_Detalhe;
            const db::Field* empresa = d.FindField("CODIGO_EMPRESA");
            if (!empresa)
                continue;
            for (d.First(); !d.Eof(); d.Next(), ++comEmpresa)
                EXPECT_EQ(d.FieldByName("CODIGO_EMPRESA").AsInteger(), 2) << l->texto.toStdString();
        }
    }
    EXPECT_GT(comEmpresa, 0);
}
