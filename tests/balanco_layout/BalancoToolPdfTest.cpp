// The company lists, the header the tool builds from its options, and the
// tool itself writing the PDF of the fixture.
#include "reports/balanco/BalancoLookups.h"
#include "tests/balanco_layout/BalancoFixture.h"
#include "tests/support/WorkbookReader.h"
#include "tools/balanco/BalancoPdf.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace korva;
using korva::balanco::TBalancoLookups;

namespace {

class BalancoToolPdf : public test::BalancoFixture {
protected:
    QTemporaryDir dir;

    // Runs the tool; returns its exit code, with its standard error in `err`.
    int RunTool(const QStringList& extra, QString& err)
    {
        QProcess p;
        QStringList args = {"--db", QString::fromStdString(fx.Location()), "--user", QString::fromStdString(fx.user),
                            "--password", QString::fromStdString(fx.password), "--de", "01/01/2024", "--ate",
                            "30/06/2024", "--base", "30/06/2024"};
        args += extra;
        // The module's installation names the role password (a PostgreSQL
        // database made for a test leaves no file that would).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVA_ROLE_PASSWORD", QString::fromStdString(fx.database->RolePassword()));
        p.setProcessEnvironment(env);
        p.start(KORVA_BALANCO_TOOL, args);
        if (!p.waitForFinished(120000))
            return -1;
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

} // namespace

TEST_F(BalancoToolPdf, CompanyListsGiveTheTextsTheCombosShow)
{
    struct Case {
        bool local;
        double codigo;
        const char* razao;
    };
    const Case cases[] = {
        {true, 0, " <Todas>"},
        {true, 4, "( 04) Loja Centro"},
        {true, 1, "( 01) Matriz Comércio Ltda"},
        {false, 1, "( 01) Matriz Comércio Ltda"},
        {false, 2, "( 02) Filial Norte"},
        {false, 0, ""}, // the company list has no "all" entry
        {false, 3, ""}, // a company the user may not see
        {true, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBalancoLookups::RazaoSocial(c.local ? TBalancoLookups::SqlEmpresaLocal() : TBalancoLookups::SqlEmpresa(),
                                               c.codigo),
                  c.razao)
            << (c.local ? "local " : "empresa ") << c.codigo;

    // The local list is the company list with the "all" entry joined in before the closing lines.
    const auto& e = TBalancoLookups::SqlEmpresa();
    const auto& l = TBalancoLookups::SqlEmpresaLocal();
    ASSERT_EQ(e.size(), 10u);
    ASSERT_EQ(l.size(), 15u);
    EXPECT_TRUE(std::equal(e.begin(), e.begin() + 8, l.begin()));
    EXPECT_TRUE(std::equal(e.begin() + 8, e.end(), l.begin() + 13));
    EXPECT_EQ(l[8], "        union all");
    EXPECT_EQ(l[12], "         from korva.dual");
}

TEST_F(BalancoToolPdf, HeaderFromTheOptions)
{
    tools::BalancoOptions opt = tools::ParseBalancoOptions(
        {"--db", "x", "--de", "02/01/2024", "--ate", "31/01/2024", "--base", "15/02/2024", "--almoxarifados", "3, 7,3",
         "--empresa-local", "4", "--ocultar-saldo-zero", "--formato", "pdf", "-o", "x.pdf"});
    const balanco::BalancoCabecalho h = tools::CabecalhoBalanco(opt, 2);
    EXPECT_EQ(h.empresaLocal, "( 04) Loja Centro");
    EXPECT_EQ(h.empresa, "( 02) Filial Norte");
    EXPECT_EQ(h.periodo, "02/01/2024 a 31/01/2024");
    EXPECT_EQ(h.dataBase, "15/02/2024");
    EXPECT_EQ(h.almoxarifado, "3, 7,3"); // as given: blanks kept, none added
    EXPECT_TRUE(h.ocultarSaldoZero);
}

TEST_F(BalancoToolPdf, PdfNeedsAnOutputFile)
{
    EXPECT_THROW(tools::ParseBalancoOptions({"--db", "x", "--de", "01/01/2024", "--ate", "31/01/2024", "--base",
                                             "31/01/2024", "--almoxarifados", "1", "--formato", "pdf"}),
                 tools::OptionError);
    QString err;
    EXPECT_EQ(RunTool({"--almoxarifados", "1", "--formato", "pdf"}, err), 2);
    EXPECT_TRUE(err.contains("-o: obrigatório")) << err.toStdString();
}

TEST_F(BalancoToolPdf, ToolWritesThePrintedReport)
{
    SetLogo(Qt::red);
    const QString path = dir.filePath("balanco.pdf");
    QString err;
    ASSERT_EQ(RunTool({"--empresa", "1", "--almoxarifados", "1,2", "--ocultar-saldo-zero", "--formato", "pdf", "-o", path},
                      err),
              0)
        << err.toStdString();
    EXPECT_EQ(test::PdfPages(path), 1);
    const QString text = test::PdfText(path);
    for (const char* pattern :
         {"Empresa Local:\\s+<Todas>", "Empresa:\\s+\\( 01\\) Matriz Comércio Ltda", "Período:\\s+01/01/2024 a 30/06/2024",
          "Data Base:\\s+30/06/2024", "Almoxarifado:\\s+1,2\\s+Ocultar Contas com Saldo Zero", "CONTAS A RECEBER\\s+500,00",
          "1234-5\\s+Conta Movimento\\s+341\\s+Itaú Unibanco\\s+850,00", "ESTOQUE\\s+86,24", "\\n\\s+1\\.256,24\\s*\\n",
          "CONTAS A PAGAR\\s+1\\.500,00", "PREJUÍZO ACUMULADO NO PERÍODO\\s+-543,76", "Diferença de Balanço\\s+543,76",
          "Página:\\s+1"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(pattern)))) << pattern << "\n" << text.toStdString();
    // Hidden: the overdrawn account is left out, yet counted in the totals.
    EXPECT_FALSE(text.contains("Conta Garantida"));
    EXPECT_TRUE(text.contains(QString::fromStdString(UpperCase(fx.user))));

    // The same run without a company uses the session's current company (1).
    const QString second = dir.filePath("atual.pdf");
    ASSERT_EQ(RunTool({"--almoxarifados", "1", "--formato", "pdf", "-o", second}, err), 0) << err.toStdString();
    const QString text2 = test::PdfText(second);
    EXPECT_TRUE(text2.contains(QRegularExpression("Empresa:\\s+\\( 01\\) Matriz")));
    EXPECT_TRUE(text2.contains("Conta Garantida"));

    // A file that cannot be created: a message and a failing exit code.
    EXPECT_EQ(RunTool({"--almoxarifados", "1", "--formato", "pdf", "-o", dir.filePath("no/such/dir/x.pdf")}, err), 1);
    EXPECT_TRUE(err.contains("balanco: Não foi possível criar o arquivo")) << err.toStdString();
}

// The comparison printed and as a workbook, on the fixture compared with
// 31/05/2024 (its period moved back 30 days): the bank movement of 30/06 is
// the later date's only, an account's payable of 15/06 exists only then, and
// fifty more accounts make the page run over.
TEST_F(BalancoToolPdf, ComparisonPrintedAndAsWorkbook)
{
    fx.Exec("insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao) values (3, '2.1.02', 'Impostos a Recolher')");
    fx.Exec("insert into korva_ger.empenho (codigo_empenho, codigo_grupo_empenho, codigo_conta_contabil, descricao) values (3, 2, 3, 'E3')");
    fx.Exec("insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, origem,"
            " data_emissao, data_vencimento, valor_titulo)"
            " values (3, 1, 4, 'D', to_date('15/06/2024', 'DD/MM/YYYY'), to_date('30/12/2024', 'DD/MM/YYYY'), 75)");
    fx.Exec("insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (3, 3, 75)");
    for (int i = 10; i < 60; ++i) {
        const Variant n(i);
        fx.Exec("insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao)"
                " values (:n, '3.1.' || :n, 'Conta de Teste ' || :n)", {{"N", n}});
        fx.Exec("insert into korva_ger.empenho (codigo_empenho, codigo_grupo_empenho, codigo_conta_contabil, descricao)"
                " values (:n, 2, :n, 'E')", {{"N", n}});
        Payable(i, "D", 1000 + i);
        fx.Exec("insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) values (:n, :n, 1)",
                {{"N", n}});
    }

    const QString path = dir.filePath("comparacao.pdf");
    QString err;
    ASSERT_EQ(RunTool({"--empresa", "1", "--almoxarifados", "1", "--comparar-com", "31/05/2024", "--formato", "pdf", "-o", path},
                      err),
              0)
        << err.toStdString();
    EXPECT_EQ(test::PdfPages(path), 2);
    const QString text = test::PdfText(path);
    const QStringList pages = text.split('\f');
    ASSERT_GE(pages.size(), 2);
    for (const char* pattern :
         {"Data Base:\\s+30/06/2024", "Comparado com:\\s+31/05/2024", "Período:\\s+01/01/2024 a 30/06/2024",
          "Conta\\s+Descrição\\s+Banco\\s+Em 30/06/2024\\s+Em 31/05/2024\\s+Variação\\s+Variação %",
          "ATIVO\\s*\\n\\s+CONTAS A RECEBER\\s+500,00\\s+500,00\\s+0,00\\s+0,00\\s*\\n",
          "1234-5\\s+Conta Movimento\\s+Itaú Unibanco\\s+850,00\\s+1\\.000,00\\s+-150,00\\s+-15,00\\s*\\n",
          "999\\s+Conta Garantida\\s+Banco do Brasil\\s+-300,00\\s+-300,00\\s+0,00\\s+0,00\\s*\\n",
          "1\\.1\\.01\\s+Clientes Diversos\\s+120,00\\s+120,00\\s+0,00\\s+0,00\\s*\\n",
          // Only at the later date: zero before, no percent.
          "2\\.1\\.02\\s+Impostos a Recolher\\s+75,00\\s+0,00\\s+75,00\\s*\\n",
          "3\\.1\\.10\\s+Conta de Teste 10\\s+1\\.010,00\\s+1\\.010,00\\s+0,00\\s+0,00\\s*\\n",
          "TOTAL DO ATIVO\\s+1\\.256,24\\s+1\\.406,24\\s+-150,00\\s+-10,67\\s*\\n",
          "Diferença de Balanço\\s", "Página:\\s+2"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(pattern)))) << pattern << "\n" << text.toStdString();
    // The headings repeat on the second page, which goes on with the lines.
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QString::fromUtf8("Em 30/06/2024\\s+Em 31/05/2024\\s+Variação"))))
        << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains("Conta de Teste")) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QString::fromUtf8("Diferença de Balanço"))) << pages[1].toStdString();
    EXPECT_FALSE(pages[0].contains(QString::fromUtf8("Diferença de Balanço")));

    // The workbook of the same run: the percent of the line of one date is
    // left blank by its formula, that of the bank account is -15.
    const QString planilha = dir.filePath("comparacao.xlsx");
    ASSERT_EQ(RunTool({"--empresa", "1", "--almoxarifados", "1", "--comparar-com", "31/05/2024", "--formato", "xlsx", "-o",
                       planilha},
                      err),
              0)
        << err.toStdString();
    const test::Workbook wb = test::ReadWorkbook(planilha.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    const test::WorkbookSheet& folha = wb.sheets.at(0);
    int impostos = 0, movimento = 0;
    for (int linha = 1; linha <= folha.maxRow; ++linha) {
        const test::WorkbookCell* d = folha.at(linha, 2);
        if (d && d->text == "Impostos a Recolher")
            impostos = linha;
        if (d && d->text == "Conta Movimento")
            movimento = linha;
    }
    ASSERT_GT(impostos, 0);
    ASSERT_GT(movimento, 0);
    const test::WorkbookCell* vazio = folha.at(impostos, 7);
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->type, 'f');
    EXPECT_EQ(vazio->resultType, 0) << vazio->resultText;
    EXPECT_EQ(folha.at(impostos, 5)->number, 0);
    EXPECT_EQ(folha.at(impostos, 6)->resultNumber, 75);
    EXPECT_EQ(folha.at(movimento, 7)->resultNumber, -15);
    EXPECT_EQ(folha.at(movimento, 6)->resultNumber, -150);
}
