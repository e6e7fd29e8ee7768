// The built tool run as a separate program: option faults end it before the
// first statement; a run on the demo data gives three consistent sections.
#include <gtest/gtest.h>

#include "platform/core/DateTime.h"
#include "platform/core/NumberText.h"
#include "platform/core/SysUtils.h"
#include "server/Server.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/WorkbookReader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Saida {
    int codigo = -1;
    std::string out, err;
};

std::string Le(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path Executavel()
{
    const char* dir = std::getenv("KORVA_BUILD_DIR");
    return fs::path(dir ? dir : ".") / "balanco";
}

Saida Roda(const std::vector<std::string>& args, const fs::path& temp)
{
    const fs::path out = temp / "stdout", err = temp / "stderr";
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acoes, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string exe = Executavel().string();
    std::vector<std::string> todos{exe};
    todos.insert(todos.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : todos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Saida s;
    if (posix_spawn(&pid, exe.c_str(), &acoes, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&acoes);
    s.out = Le(out);
    s.err = Le(err);
    return s;
}

// A database whose every statement fails: a tool that reached it would end
// with this text instead of the option's message.
class BancoQueFalha : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        database_ = new korva::test::TempDatabase("balanco-tool");
        database_->GetServer()->SetFault("*", "ORA-20999: banco tocado");
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
    }
    static std::string Db() { return database_->Folder(); }
    static korva::test::TempDatabase* database_;
};
korva::test::TempDatabase* BancoQueFalha::database_ = nullptr;

struct CasoLinha {
    std::string nome;
    std::vector<std::string> args; // after --db
    std::string opcao;
};

void PrintTo(const CasoLinha& c, std::ostream* os) { *os << c.nome; }

const std::vector<std::string> kResto = {"--de", "01/03/2024", "--ate", "31/03/2024", "--base", "10/04/2024", "--almoxarifados", "1,2"};

std::vector<std::string> Mais(std::vector<std::string> a)
{
    a.insert(a.end(), kResto.begin(), kResto.end());
    return a;
}

const CasoLinha kLinhas[] = {
    {"DataInvalida", Mais({"--de", "32/01/2024"}), "--de"},
    {"OpcaoDesconhecida", Mais({"--filial", "1"}), "--filial"},
    {"FaltaObrigatoria", {"--de", "01/03/2024", "--ate", "31/03/2024", "--almoxarifados", "1"}, "--base"},
    {"EmpresaMalEscrita", Mais({"--empresa", "1a"}), "--empresa"},
    {"AlmoxarifadosMalEscritos", Mais({"--almoxarifados", "1;2"}), "--almoxarifados"},
};

class LinhaDeComando : public BancoQueFalha, public ::testing::WithParamInterface<CasoLinha> {};

TEST_P(LinhaDeComando, SaiAntesDoBanco)
{
    const CasoLinha& c = GetParam();
    const korva::test::TempFolder temp("balanco-tool");
    std::vector<std::string> args{"--db", Db()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Saida s = Roda(args, temp.Path());
    EXPECT_EQ(s.codigo, 2);
    EXPECT_NE(s.err.find("balanco: " + c.opcao + ":"), std::string::npos) << s.err;
    EXPECT_EQ(s.err.find("banco tocado"), std::string::npos) << s.err;
    EXPECT_TRUE(s.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Casos, LinhaDeComando, ::testing::ValuesIn(kLinhas),
                         [](const ::testing::TestParamInfo<CasoLinha>& i) { return i.param.nome; });

// The control of the cases above: with valid options the tool does reach the
// failing database and says so.
TEST_F(BancoQueFalha, OpcoesValidasChegamAoBanco)
{
    const korva::test::TempFolder temp("balanco-tool");
    std::vector<std::string> args{"--db", Db()};
    args.insert(args.end(), kResto.begin(), kResto.end());
    const Saida s = Roda(args, temp.Path());
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.err.find("banco tocado"), std::string::npos) << s.err;
}

// One section of the tool's output: header and rows split on tabs.
struct Secao {
    std::vector<std::string> colunas;
    std::vector<std::map<std::string, std::string>> linhas;
    double num(std::size_t linha, const std::string& coluna) const
    {
        const std::string& t = linhas.at(linha).at(coluna);
        return t.empty() ? 0.0 : korva::ParsePlainNumber(t).value();
    }
};

std::vector<std::string> Campos(const std::string& linha)
{
    std::vector<std::string> c;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t tab = linha.find('\t', inicio);
        c.push_back(linha.substr(inicio, tab == std::string::npos ? std::string::npos : tab - inicio));
        if (tab == std::string::npos)
            return c;
        inicio = tab + 1;
    }
}

std::map<std::string, Secao> Secoes(const std::string& texto)
{
    std::map<std::string, Secao> secoes;
    std::istringstream in(texto);
    std::string linha;
    Secao* atual = nullptr;
    bool cabecalho = false;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.front() == '[' && linha.back() == ']') {
            atual = &secoes[linha.substr(1, linha.size() - 2)];
            cabecalho = true;
        } else if (atual && cabecalho) {
            atual->colunas = Campos(linha);
            cabecalho = false;
        } else if (atual) {
            const auto campos = Campos(linha);
            std::map<std::string, std::string> l;
            for (std::size_t i = 0; i < campos.size() && i < atual->colunas.size(); ++i)
                l[atual->colunas[i]] = campos[i];
            EXPECT_EQ(campos.size(), atual->colunas.size()) << linha;
            atual->linhas.push_back(l);
        }
    }
    return secoes;
}

bool Perto(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

TEST(Ferramenta, PontaAPontaNosDadosDeDemonstracao)
{
    korva::server::DemoOptions o;
    o.scale = 1;
    const korva::TDateTime hoje = korva::Date();
    o.today = hoje.value;
    const korva::test::TempDatabase database("balanco-tool", o);
    const std::string db = database.Folder();

    const fs::path arquivo = database.Scratch().File("balanco.tsv");
    const Saida s = Roda({"--db", db, "--empresa", "0", "--de", korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(hoje.value - 400)),
                          "--ate", korva::FormatDateTime("dd/mm/yyyy", hoje), "--base", korva::FormatDateTime("dd/mm/yyyy", hoje),
                          "--almoxarifados", "1,2,3,4,5,6,7,8,9,10", "-o", arquivo.string()},
                         database.Scratch().Path());
    ASSERT_EQ(s.codigo, 0) << s.err;
    const auto secoes = Secoes(Le(arquivo));
    ASSERT_EQ(secoes.size(), 3u);
    const Secao& rel = secoes.at("Qr_Relatorio");
    const Secao& est = secoes.at("Qr_Estoque");
    const Secao& pas = secoes.at("Qr_Passivo");
    EXPECT_EQ(rel.colunas, (std::vector<std::string>{"NUMERO_CONTA", "DESCRICAO", "DESCRICAO_CONTA", "DESCRICAO_CONTA_NUMERO_CONTA",
                                                      "CODIGO_BANCO", "NOME_BANCO", "VALOR_TOTAL", "SALDO_TOTAL_CONTA", "ORDEM",
                                                      "SALDO_TOTAL"}));
    EXPECT_EQ(est.colunas,
              (std::vector<std::string>{"DESCRICAO", "DESCRICAO_CONTA", "VALOR", "ORDEM", "TOTAL_ATIVO", "TOTAL_GERAL_ATIVO", "CONTA"}));
    EXPECT_EQ(pas.colunas, (std::vector<std::string>{"DESCRICAO", "DESCRICAO_CONTA", "VALOR", "ORDEM", "TOTAL_PASSIVO",
                                                      "PREJUIZO_ACUMULADO", "DIFERENCA_BALANCO", "CONTA"}));

    // The demo data fills every block.
    ASSERT_GT(rel.linhas.size(), 1u);
    ASSERT_GT(est.linhas.size(), 1u);
    ASSERT_GT(pas.linhas.size(), 1u);
    EXPECT_EQ(rel.linhas[0].at("DESCRICAO"), "CONTAS A RECEBER");
    EXPECT_EQ(est.linhas[0].at("DESCRICAO"), "ESTOQUE");
    EXPECT_EQ(pas.linhas[0].at("DESCRICAO"), "CONTAS A PAGAR");

    double somaRelatorio = 0;
    for (std::size_t i = 0; i < rel.linhas.size(); ++i)
        somaRelatorio += rel.num(i, "VALOR_TOTAL");
    const double saldoTotal = rel.num(0, "SALDO_TOTAL");
    EXPECT_TRUE(Perto(somaRelatorio, saldoTotal)) << somaRelatorio << " " << saldoTotal;
    EXPECT_TRUE(Perto(est.num(0, "TOTAL_ATIVO"), saldoTotal));

    double somaEstoque = 0;
    for (std::size_t i = 0; i < est.linhas.size(); ++i)
        somaEstoque += est.num(i, "VALOR");
    const double totalAtivo = est.num(0, "TOTAL_GERAL_ATIVO");
    EXPECT_TRUE(Perto(totalAtivo, somaEstoque + saldoTotal)) << totalAtivo;

    double somaPassivo = 0;
    for (std::size_t i = 0; i < pas.linhas.size(); ++i)
        somaPassivo += pas.num(i, "VALOR");
    const double totalPassivo = pas.num(0, "TOTAL_PASSIVO");
    EXPECT_TRUE(Perto(somaPassivo, totalPassivo));
    for (std::size_t i = 0; i < pas.linhas.size(); ++i) {
        EXPECT_TRUE(Perto(pas.num(i, "PREJUIZO_ACUMULADO"), totalAtivo - totalPassivo)) << i;
        EXPECT_TRUE(Perto(pas.num(i, "DIFERENCA_BALANCO"), std::fabs(totalAtivo - totalPassivo))) << i;
        EXPECT_TRUE(Perto(pas.num(i, "TOTAL_PASSIVO"), totalPassivo)) << i;
    }
    for (std::size_t i = 0; i < est.linhas.size(); ++i)
        EXPECT_TRUE(Perto(est.num(i, "TOTAL_GERAL_ATIVO"), totalAtivo)) << i;
    for (std::size_t i = 0; i < rel.linhas.size(); ++i)
        EXPECT_TRUE(Perto(rel.num(i, "SALDO_TOTAL"), saldoTotal)) << i;

    // The same run as a workbook: the same figures, in the printed report's
    // order, stored as numbers with the money format.
    const fs::path planilha = fs::path(database.Scratch().File("balanco.xlsx"));
    std::vector<std::string> args = {"--db", db, "--empresa", "0", "--de",
                                     korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(hoje.value - 400)), "--ate",
                                     korva::FormatDateTime("dd/mm/yyyy", hoje), "--base",
                                     korva::FormatDateTime("dd/mm/yyyy", hoje), "--almoxarifados", "1,2,3,4,5,6,7,8,9,10",
                                     "--formato", "xlsx", "-o", planilha.string()};
    const Saida x = Roda(args, database.Scratch().Path());
    ASSERT_EQ(x.codigo, 0) << x.err;
    EXPECT_TRUE(x.out.empty());
    const auto wb = korva::test::ReadWorkbook(planilha.string());
    ASSERT_TRUE(wb.ok) << wb.error;
    ASSERT_EQ(wb.sheets.size(), 1u);
    const auto& folha = wb.sheets[0];
    EXPECT_EQ(folha.name, "Balanço Patrimonial");

    std::vector<double> esperado;
    auto junta = [&](const Secao& sec, const char* coluna) {
        for (std::size_t i = 0; i < sec.linhas.size(); ++i)
            if (!sec.linhas[i].at(coluna).empty())
                esperado.push_back(sec.num(i, coluna));
    };
    junta(rel, "VALOR_TOTAL");
    junta(est, "VALOR");
    esperado.push_back(totalAtivo);
    junta(pas, "VALOR");
    esperado.push_back(totalPassivo);
    esperado.push_back(pas.num(0, "PREJUIZO_ACUMULADO"));
    esperado.push_back(pas.num(0, "DIFERENCA_BALANCO"));

    std::vector<double> valores;
    std::map<std::string, double> rotulados;
    for (int linha = 1; linha <= folha.maxRow; ++linha) {
        const auto* v = folha.at(linha, 5);
        if (!v || v->type == 's')
            continue;
        EXPECT_EQ(v->type, 'n') << linha;
        EXPECT_EQ(v->format, "#,##0.00") << linha;
        valores.push_back(v->number);
        if (const auto* r = folha.at(linha, 2))
            rotulados[r->text] = v->number;
    }
    // Each cell holds exactly the number the text output writes (the one
    // the report shows), without the sums' binary noise.
    ASSERT_EQ(valores.size(), esperado.size());
    for (std::size_t i = 0; i < valores.size(); ++i)
        EXPECT_EQ(valores[i], esperado[i]) << i << ": " << std::setprecision(17) << valores[i] << " " << esperado[i];
    EXPECT_EQ(rotulados.at("TOTAL DO ATIVO"), totalAtivo);
    EXPECT_EQ(rotulados.at("TOTAL DO PASSIVO"), totalPassivo);
    EXPECT_EQ(rotulados.at("CONTAS A RECEBER"), rel.num(0, "VALOR_TOTAL"));
    // The run's parameters head the sheet.
    ASSERT_TRUE(folha.at(1, 1));
    EXPECT_EQ(folha.at(1, 1)->text, "Balanço Patrimonial (Financeiro)");
    bool almox = false;
    for (const auto& [pos, cell] : folha.cells)
        almox = almox || (pos.second == 2 && cell.text == "1,2,3,4,5,6,7,8,9,10");
    EXPECT_TRUE(almox);
    // No caption of the header is cut by the value beside it: the first
    // column is wider than its longest caption in bold (a bold character
    // takes about 1.1 of the column's units).
    bool oculta = false;
    for (int linha = 2; linha < 12; ++linha) {
        const auto* r = folha.at(linha, 1);
        if (!r || r->type != 's' || !folha.at(linha, 2))
            continue;
        oculta = oculta || r->text == "Ocultar Contas com Saldo Zero:";
        EXPECT_TRUE(r->bold) << r->text;
        EXPECT_GE(folha.widths.count(1) ? folha.widths.at(1) : 8.43, 1.1 * static_cast<double>(std::count_if(r->text.begin(), r->text.end(), [](char c) { return (c & 0xC0) != 0x80; }))) << r->text;
    }
    EXPECT_TRUE(oculta);

    // The text output into a file that cannot take it: a failing exit code
    // and the old file untouched; the same for a full device.
    const fs::path antigo = fs::path(database.Scratch().File("antigo.tsv"));
    std::ofstream(antigo) << "antigo";
    fs::permissions(antigo, fs::perms::owner_read);
    args = {"--db", db, "--de", "01/01/2024", "--ate", "31/01/2024", "--base", "31/01/2024", "--almoxarifados", "1",
            "-o", antigo.string()};
    Saida r = Roda(args, database.Scratch().Path());
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(Le(antigo), "antigo");
    for (const char* formato : {"tsv", "xlsx"}) {
        args.back() = "/dev/full";
        args.insert(args.end() - 2, {"--formato", formato});
        r = Roda(args, database.Scratch().Path());
        EXPECT_EQ(r.codigo, 1) << formato << r.err;
        EXPECT_NE(r.err.find("balanco: "), std::string::npos) << r.err;
        args.erase(args.end() - 4, args.end() - 2);
    }
}

} // namespace

namespace {

// The tool asks the same right the window's lists ask: a company the user may
// not see is refused, and company 0 covers only the companies it may see.
TEST(ToolRights, CompaniesFollowTheUsersRights)
{
    korva::server::DemoOptions o;
    o.scale = 1;
    const korva::TDateTime hoje = korva::Date();
    o.today = hoje.value;
    const korva::test::TempDatabase database("balanco-tool-rights", o);
    const std::string db = database.Folder();
    korva::server::Server::Open(db)->SetUser("ninguem", "senha-de-ninguem", {});
    const std::string de = korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(hoje.value - 400));
    const std::string ate = korva::FormatDateTime("dd/mm/yyyy", hoje);
    const fs::path arquivo = database.Scratch().File("balanco.tsv");
    auto roda = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--db", db, "--de", de, "--ate", ate, "--base", ate,
                                      "--almoxarifados", "1,2,3,4,5,6,7,8,9,10", "-o", arquivo.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Roda(args, database.Scratch().Path());
    };
    struct Recusa {
        std::vector<std::string> extra;
        const char* mensagem;
    };
    const Recusa recusas[] = {
        {{"--empresa", "3"}, "empresa 3"},
        {{"--empresa", "1", "--empresa-local", "6"}, "empresa local 6"},
        {{"--empresa", "1", "--user", "ninguem", "--password", "senha-de-ninguem"}, "empresa 1"},
    };
    for (const Recusa& r : recusas) {
        const Saida s = roda(r.extra);
        EXPECT_EQ(s.codigo, 1) << r.mensagem;
        EXPECT_NE(s.err.find(r.mensagem), std::string::npos) << s.err;
    }

    // A user of no company sees no figure under company 0.
    const Saida s = roda({"--empresa", "0", "--user", "ninguem", "--password", "senha-de-ninguem"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const auto secoes = Secoes(Le(arquivo));
    ASSERT_EQ(secoes.size(), 3u);
    EXPECT_EQ(secoes.at("Qr_Relatorio").num(0, "SALDO_TOTAL"), 0);
    EXPECT_EQ(secoes.at("Qr_Estoque").num(0, "TOTAL_GERAL_ATIVO"), 0);
    EXPECT_EQ(secoes.at("Qr_Passivo").num(0, "TOTAL_PASSIVO"), 0);
}

} // namespace
