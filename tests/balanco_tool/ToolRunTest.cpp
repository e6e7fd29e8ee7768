// The built tool run as a separate program: option faults end it before the
// first statement; a run on the demo data gives three consistent sections.
#include <gtest/gtest.h>

#include "platform/core/DateTime.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NumberText.h"
#include "platform/core/SysUtils.h"
#include "server/Server.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/WorkbookReader.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

// Runs the built tool as a child process and judges it by its exit code, its stderr text and the
// files it writes. A run goes through Roda, which spawns the tool and collects its streams; Secoes
// then turns the text output into named sections that the tests check against each other, against
// the workbook or against a second run. The two fixtures keep one database per suite in a static
// pointer, so their tests only read it, while the free-standing tests on demo data build their own
// and may change its rows or users. Each output is read back before the next run, because runs of
// one test often write to the same path.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What one run left behind. The code stays -1 when the process could not be started or was ended
// by a signal, so it can't be mistaken for an exit code of the tool, which lies between 0 and 255.
struct Saida {
    int codigo = -1;
    std::string out, err;
};

// Reads the file as raw bytes, without any line-end conversion. A file that can't be opened gives
// an empty string, the same as an empty file, so a caller that must tell them apart has to check
// the exit code first.
std::string Le(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Without KORVA_BUILD_DIR the tool is looked for in the current directory.
fs::path Executavel()
{
    const char* dir = std::getenv("KORVA_BUILD_DIR");
    return fs::path(dir ? dir : ".") / "balanco";
}

// Runs the tool to its end and returns its code and both streams. The streams go to files in temp
// and not to pipes: the parent reads nothing until the child has ended, and a full pipe would
// leave both waiting for each other. The file names are fixed, so two runs must not share one temp
// folder at the same time.
Saida Roda(const std::vector<std::string>& args, const fs::path& temp)
{
    const fs::path out = temp / "stdout", err = temp / "stderr";
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // O_TRUNC drops the text of the previous run in the same folder; without it a shorter message
    // would keep the tail of a longer one.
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
        // WEXITSTATUS has a meaning only after a normal exit; a child ended by a signal is
        // reported as -1.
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
    // LinhaDeComando inherits this setup and the static pointer. gtest calls the pair of functions
    // once for each suite and runs the suites one after another, so each has its own database and
    // the pointer is free again when the next one starts.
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

// One faulty command line. opcao is the option the error message has to name, which is not always
// one that was typed: in FaltaObrigatoria it is the option left out.
struct CasoLinha {
    std::string nome;
    std::vector<std::string> args; // after --db
    std::string opcao;
};

// gtest finds this overload through the type's namespace and prints the case's name in its
// messages; without it the parameter would appear as a dump of bytes.
void PrintTo(const CasoLinha& c, std::ostream* os) { *os << c.nome; }

// A complete set of valid options. It must be defined before kLinhas, whose initializer calls Mais
// and so reads this vector while the program's globals are still being set up. Its --base of
// 10/04/2024 is also the date ComparacaoDepoisDaBase repeats.
const std::vector<std::string> kResto = {"--de", "01/03/2024", "--ate", "31/03/2024", "--base", "10/04/2024", "--almoxarifados", "1,2"};

// Puts the case's options in front of the valid set. An option present in both appears twice, as
// in --de 32/01/2024 followed by --de 01/03/2024, so the faulty first value has to be reported
// although a good one comes after it.
std::vector<std::string> Mais(std::vector<std::string> a)
{
    a.insert(a.end(), kResto.begin(), kResto.end());
    return a;
}

// Each row has one fault. FaltaObrigatoria is written out in full because Mais would supply the
// very --base it has to lack. ComparacaoDepoisDaBase uses a date equal to the base, the boundary
// of what is refused.
const CasoLinha kLinhas[] = {
    {"DataInvalida", Mais({"--de", "32/01/2024"}), "--de"},
    {"OpcaoDesconhecida", Mais({"--filial", "1"}), "--filial"},
    {"FaltaObrigatoria", {"--de", "01/03/2024", "--ate", "31/03/2024", "--almoxarifados", "1"}, "--base"},
    {"EmpresaMalEscrita", Mais({"--empresa", "1a"}), "--empresa"},
    {"AlmoxarifadosMalEscritos", Mais({"--almoxarifados", "1;2"}), "--almoxarifados"},
    {"ComparacaoDepoisDaBase", Mais({"--comparar-com", "10/04/2024"}), "--comparar-com"},
    {"DetalheDesconhecido", Mais({"--detalhe", "clientes"}), "--detalhe"},
    {"DetalheNaoEmPdf", Mais({"--detalhe", "receber", "--formato", "pdf", "-o", "b.pdf"}), "--detalhe"},
};

class LinhaDeComando : public BancoQueFalha, public ::testing::WithParamInterface<CasoLinha> {};

// Code 2 marks a command line that was refused, against 1 for a run that failed later. The message
// must have the form "balanco: --de:", and the fault text of the database must be absent, which
// shows that no statement was reached.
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

// The case's name becomes the end of the test's name, so names must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Casos, LinhaDeComando, ::testing::ValuesIn(kLinhas),
                         [](const ::testing::TestParamInfo<CasoLinha>& i) { return i.param.nome; });

// A URI malformed enough to be taken for a folder is named without its password.
TEST(Ferramenta, LocalizacaoMalEscritaSemSenha)
{
    const korva::test::TempFolder temp("balanco-tool");
    std::vector<std::string> args{"--db", "postgresql:/u2:Senha2x@db1/korva"};
    args.insert(args.end(), kResto.begin(), kResto.end());
    const Saida s = Roda(args, temp.Path());
    EXPECT_EQ(s.codigo, 2);
    // Only the part between the second colon and the @ is replaced by ***; user, host and path
    // remain so that the message still identifies the location. The next check searches the whole
    // of stderr, not just this sentence.
    EXPECT_NE(s.err.find("\"postgresql:/u2:***@db1/korva\" não é uma pasta"), std::string::npos) << s.err;
    EXPECT_EQ(s.err.find("Senha2x"), std::string::npos) << s.err;
}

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

// Splits on tabs and keeps empty fields, so the count can be compared with the header's: "a", tab,
// tab, "b" gives three fields with the middle one empty, a trailing tab adds an empty last field,
// and an empty line gives one empty field.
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

// Reads the output line by line: a line in square brackets opens a section, the next line is its
// header and the rest are its rows. Text before the first section is ignored. The result is
// ordered by section name, so the order in the file is lost. A blank line inside a section counts
// as a row with one field and is reported when the header has more.
std::map<std::string, Secao> Secoes(const std::string& texto)
{
    std::map<std::string, Secao> secoes;
    std::istringstream in(texto);
    std::string linha;
    // Points into the map. Entries of a std::map don't move when others are added, so the pointer
    // stays valid as later sections are created.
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
            // Stops at the shorter of row and header, so a malformed row is reported by the check
            // below instead of reading past the end. Columns a short row lacks stay absent from
            // its map.
            for (std::size_t i = 0; i < campos.size() && i < atual->colunas.size(); ++i)
                l[atual->colunas[i]] = campos[i];
            EXPECT_EQ(campos.size(), atual->colunas.size()) << linha;
            atual->linhas.push_back(l);
        }
    }
    return secoes;
}

// The demo rows of scale 1, generated for the day the test runs on.
korva::server::DemoOptions DemoDeHoje(const korva::TDateTime& hoje)
{
    korva::server::DemoOptions o;
    o.scale = 1;
    o.today = hoje.value;
    return o;
}

// The tolerance is relative to b for large amounts and absolute below 1: for b = 2,000,000 a
// difference of 2 passes, for b = 0.5 one of 0.000001. It absorbs the rounding that adding many
// rows in binary leaves.
bool Perto(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

TEST(Ferramenta, PontaAPontaNosDadosDeDemonstracao)
{
    // Read once and used for both the generated rows and the options, so the two can't fall on
    // different days if midnight passes during the test.
    const korva::TDateTime hoje = korva::Date();
    const korva::test::TempDatabase database("balanco-tool", DemoDeHoje(hoje));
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
    // The totals are repeated on the rows of their section, so row 0 is enough to read them; the
    // loops further down check that the other rows carry the same value.
    const double saldoTotal = rel.num(0, "SALDO_TOTAL");
    EXPECT_TRUE(Perto(somaRelatorio, saldoTotal)) << somaRelatorio << " " << saldoTotal;
    EXPECT_TRUE(Perto(est.num(0, "TOTAL_ATIVO"), saldoTotal));

    double somaEstoque = 0;
    for (std::size_t i = 0; i < est.linhas.size(); ++i)
        somaEstoque += est.num(i, "VALOR");
    // The stock section continues the sum of the first one. With accounts adding up to 700 and
    // stock to 300, TOTAL_ATIVO is 700 and TOTAL_GERAL_ATIVO is 1000.
    const double totalAtivo = est.num(0, "TOTAL_GERAL_ATIVO");
    EXPECT_TRUE(Perto(totalAtivo, somaEstoque + saldoTotal)) << totalAtivo;

    double somaPassivo = 0;
    for (std::size_t i = 0; i < pas.linhas.size(); ++i)
        somaPassivo += pas.num(i, "VALOR");
    const double totalPassivo = pas.num(0, "TOTAL_PASSIVO");
    EXPECT_TRUE(Perto(somaPassivo, totalPassivo));
    // PREJUIZO_ACUMULADO keeps its sign and DIFERENCA_BALANCO doesn't. With assets of 1000,
    // liabilities of 400 give 600 in both, while liabilities of 1200 give -200 in the first and
    // 200 in the second.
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
    // Collects a column's figures in row order. Empty fields are left out: num would turn them
    // into 0, but the sheet's list below holds only cells that carry a number, and one extra zero
    // would shift all the following comparisons.
    auto junta = [&](const Secao& sec, const char* coluna) {
        for (std::size_t i = 0; i < sec.linhas.size(); ++i)
            if (!sec.linhas[i].at(coluna).empty())
                esperado.push_back(sec.num(i, coluna));
    };
    junta(rel, "VALOR_TOTAL");
    junta(est, "VALOR");
    // The totals are added at the point where the sheet prints them, since the two lists are
    // compared by index. Moving one of these lines breaks the comparison even if all the amounts
    // are right.
    esperado.push_back(totalAtivo);
    junta(pas, "VALOR");
    esperado.push_back(totalPassivo);
    esperado.push_back(pas.num(0, "PREJUIZO_ACUMULADO"));
    esperado.push_back(pas.num(0, "DIFERENCA_BALANCO"));

    std::vector<double> valores;
    std::map<std::string, double> rotulados;
    for (int linha = 1; linha <= folha.maxRow; ++linha) {
        const auto* v = folha.at(linha, 5);
        // Texts in the figures' column are skipped; whatever else stands there must be a number in
        // the money format, so a figure stored as text shows up as a missing entry in the count.
        if (!v || v->type == 's')
            continue;
        EXPECT_EQ(v->type, 'n') << linha;
        EXPECT_EQ(v->format, "#,##0.00") << linha;
        valores.push_back(v->number);
        // Keyed by the caption in column 2. A caption that occurs more than once keeps its last
        // figure, so look up only captions that are unique on the sheet.
        if (const auto* r = folha.at(linha, 2))
            rotulados[r->text] = v->number;
    }
    // Each cell holds exactly the number the text output writes (the one
    // the report shows), without the sums' binary noise.
    ASSERT_EQ(valores.size(), esperado.size());
    // Exact equality is meant here, unlike Perto above: the number parsed from the text and the
    // one stored in the cell must be the same double. The 17 digits in the message are enough to
    // show a difference in the last bit.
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
    // Only captions with a value to their right are measured, because a text cell runs over into
    // an empty neighbour and isn't cut. The flag oculta proves that the loop met the long caption
    // and did not pass by finding nothing.
    for (int linha = 2; linha < 12; ++linha) {
        const auto* r = folha.at(linha, 1);
        if (!r || r->type != 's' || !folha.at(linha, 2))
            continue;
        oculta = oculta || r->text == "Ocultar Contas com Saldo Zero:";
        EXPECT_TRUE(r->bold) << r->text;
        // Counts characters and not bytes by leaving out UTF-8 continuation bytes, those of the
        // form 10xxxxxx, so an accented letter counts once. The caption of 30 characters checked
        // above needs a width of at least 33. A column with no width of its own has the
        // spreadsheet default of 8.43.
        EXPECT_GE(folha.widths.count(1) ? folha.widths.at(1) : 8.43, 1.1 * static_cast<double>(std::count_if(r->text.begin(), r->text.end(), [](char c) { return (c & 0xC0) != 0x80; }))) << r->text;
    }
    EXPECT_TRUE(oculta);

    // The text output into a file that cannot take it: a failing exit code
    // and the old file untouched; the same for a full device.
    const fs::path antigo = fs::path(database.Scratch().File("antigo.tsv"));
    std::ofstream(antigo) << "antigo";
    // Only the owner's read permission remains, which still lets Le check the contents after the
    // run.
    fs::permissions(antigo, fs::perms::owner_read);
    // -o and its path must stay the last two arguments: the loop below replaces the path through
    // back() and counts its positions from the end.
    args = {"--db", db, "--de", "01/01/2024", "--ate", "31/01/2024", "--base", "31/01/2024", "--almoxarifados", "1",
            "-o", antigo.string()};
    Saida r = Roda(args, database.Scratch().Path());
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(Le(antigo), "antigo");
    for (const char* formato : {"tsv", "xlsx"}) {
        // Writing to /dev/full fails with "no space left on device", so the error comes while the
        // output is being written and not when the target is opened.
        args.back() = "/dev/full";
        // Goes in before -o, which gives "--formato tsv -o /dev/full". The erase at the end of the
        // loop removes the same two entries again, otherwise the second pass would carry both
        // formats.
        args.insert(args.end() - 2, {"--formato", formato});
        r = Roda(args, database.Scratch().Path());
        EXPECT_EQ(r.codigo, 1) << formato << r.err;
        EXPECT_NE(r.err.find("balanco: "), std::string::npos) << r.err;
        args.erase(args.end() - 4, args.end() - 2);
    }
}


// Legacy rows written in Latin-1: the bank's and the accounts' names reach
// every file the tool writes as the characters they stand for, and each file
// stays valid (the spreadsheet opens the workbook, the PDF shows the text).
TEST(Ferramenta, TextoLatin1ChegaComoUtf8ATodosOsArquivos)
{
    korva::server::DemoOptions o;
    o.scale = 0.1;
    const korva::TDateTime hoje = korva::Date();
    o.today = hoje.value;
    const korva::test::TempDatabase database("balanco-latin1", o);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((fs::path(database.Folder()) / "korva_fin.db").c_str(), &db), SQLITE_OK);
        char* erro = nullptr;
        // CAST of a blob to TEXT keeps the bytes as they are, so the columns receive text that is
        // not UTF-8, which an ordinary string in this source would not give. The account's
        // sequence number follows its name after a space, which is why the text searched for later
        // ends in one.
        const int rc = sqlite3_exec(db,
                                    "UPDATE conta_corrente SET nome = CAST(x'506f7570616ee761' AS TEXT) || ' ' || sequencial_conta_corrente,"
                                    "  ativa = 'S', incide_fluxo = 1, codigo_empresa = 1;"
                                    "UPDATE banco SET nome = CAST(x'42616e636f2053e36f204a6fe36f' AS TEXT);",
                                    nullptr, nullptr, &erro);
        // The message is copied before sqlite3_free releases it, and the connection is closed
        // before the assertion, which would leave the test at once. The tool then finds the file
        // with no other connection open here.
        const std::string msg = erro ? erro : "";
        sqlite3_free(erro);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << msg;
    }
    const std::vector<std::string> periodo = {"--db", database.Folder(), "--empresa", "0", "--de",
                                              korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(hoje.value - 400)), "--ate",
                                              korva::FormatDateTime("dd/mm/yyyy", hoje), "--base", korva::FormatDateTime("dd/mm/yyyy", hoje),
                                              "--almoxarifados", "1,2,3"};
    // Runs one format and returns the path of the file it wrote, so that the call can be passed
    // straight to a reader.
    auto roda = [&](const std::string& formato, const std::string& arquivo) {
        std::vector<std::string> args = periodo;
        args.insert(args.end(), {"--formato", formato, "-o", database.Scratch().File(arquivo)});
        const Saida s = Roda(args, database.Scratch().Path());
        EXPECT_EQ(s.codigo, 0) << formato << ": " << s.err;
        return database.Scratch().File(arquivo);
    };
    // The literal is split after \xa7 because a hex escape takes in all the hex digits that
    // follow, and the letter a is one. In the second name the letter after \xa3 is an o, so no
    // split is needed.
    const std::string conta = "Poupan\xc3\xa7" "a ", banco = "Banco S\xc3\xa3o Jo\xc3\xa3o";

    const std::string tsv = Le(roda("tsv", "latin1.tsv"));
    EXPECT_TRUE(korva::IsValidUtf8(tsv));
    EXPECT_NE(tsv.find(conta), std::string::npos) << tsv;
    EXPECT_NE(tsv.find(banco), std::string::npos) << tsv;

    const auto wb = korva::test::ReadWorkbook(roda("xlsx", "latin1.xlsx"));
    ASSERT_TRUE(wb.ok) << wb.error;
    bool contaNaPlanilha = false, bancoNaPlanilha = false;
    for (const auto& [pos, cell] : wb.sheets.at(0).cells) {
        contaNaPlanilha = contaNaPlanilha || cell.text.find(conta) != std::string::npos;
        bancoNaPlanilha = bancoNaPlanilha || cell.text.find(banco) != std::string::npos;
    }
    EXPECT_TRUE(contaNaPlanilha);
    EXPECT_TRUE(bancoNaPlanilha);

    const std::string pdf = roda("pdf", "latin1.pdf");
    std::string texto;
    // The command's output is read to its end before pclose, which waits for the program and
    // returns its status. If pdftotext is missing the shell still starts but ends with a nonzero
    // status, so the check on pclose reports it.
    if (FILE* p = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            texto.append(buf, n);
        EXPECT_EQ(::pclose(p), 0);
    }
    EXPECT_NE(texto.find(conta), std::string::npos) << texto;
}
} // namespace

namespace {

// The tool asks the same right the window's lists ask: a company the user may
// not see is refused, and company 0 covers only the companies it may see.
TEST(ToolRights, CompaniesFollowTheUsersRights)
{
    const korva::TDateTime hoje = korva::Date();
    const korva::test::TempDatabase database("balanco-tool-rights", DemoDeHoje(hoje));
    const std::string db = database.Folder();
    // The last argument lists the companies the user may see: none for the first user and only
    // company 2 for the second. Runs without --user go on as the demo user.
    korva::server::Server::Open(db)->SetUser("ninguem", "senha-de-ninguem", {});
    korva::server::Server::Open(db)->SetUser("so2", "senha-de-so2", {2});
    const std::string de = korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(hoje.value - 400));
    const std::string ate = korva::FormatDateTime("dd/mm/yyyy", hoje);
    const fs::path arquivo = database.Scratch().File("balanco.tsv");
    // Returns the whole result without checking the code, because the same lambda serves runs that
    // must be refused and runs that must succeed.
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
    // The text must name the company that was refused and not just report a failure. In the second
    // case --empresa is permitted and --empresa-local is what fails, so the two options are
    // checked separately.
    const Recusa recusas[] = {
        {{"--empresa", "3"}, "empresa 3"},
        {{"--empresa", "1", "--empresa-local", "6"}, "empresa local 6"},
        {{"--empresa", "1", "--user", "ninguem", "--password", "senha-de-ninguem"}, "empresa 1"},
        // Without --empresa the session's company (1) is asked like a typed one.
        {{"--user", "ninguem", "--password", "senha-de-ninguem"}, "empresa 1"},
        {{"--user", "so2", "--password", "senha-de-so2"}, "empresa 1"},
    };
    for (const Recusa& r : recusas) {
        const Saida s = roda(r.extra);
        // Code 1 and not 2: these command lines are well formed and the refusal depends on the
        // user's rights.
        EXPECT_EQ(s.codigo, 1) << r.mensagem;
        EXPECT_NE(s.err.find(r.mensagem), std::string::npos) << s.err;
    }

    // The permitted company runs as it does for the demo user.
    const auto figuras = [&](std::vector<std::string> extra) {
        const Saida r = roda(extra);
        EXPECT_EQ(r.codigo, 0) << r.err;
        return Le(arquivo);
    };
    EXPECT_EQ(figuras({"--empresa", "2", "--user", "so2", "--password", "senha-de-so2"}), figuras({"--empresa", "2"}));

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

namespace {

// Each printed line of a run's three sections as "group|account|description|bank"
// with its figure as the TSV writes it, totals included.
std::multimap<std::string, std::string> Figuras(const std::map<std::string, Secao>& s)
{
    std::multimap<std::string, std::string> f;
    auto linhas = [&](const char* secao, const char* grupo, const char* conta, const char* valor) {
        for (const auto& l : s.at(secao).linhas) {
            // ORDEM 0 marks a block's own line: its caption is in DESCRICAO and its account and
            // bank are left empty. Other lines take DESCRICAO_CONTA. Only the first section has
            // NOME_BANCO, hence the count before at.
            const bool titulo = l.at("ORDEM") == "0";
            const std::string banco = l.count("NOME_BANCO") && !titulo ? l.at("NOME_BANCO") : "";
            f.emplace(std::string(grupo) + "|" + (titulo ? "" : l.at(conta)) + "|" +
                          (titulo ? l.at("DESCRICAO") : l.at("DESCRICAO_CONTA")) + "|" + banco,
                      l.at(valor));
        }
    };
    // Totals are columns and not rows in this output, so they are read from the first row and
    // given a line of their own, with a key such as "ATIVO||TOTAL DO ATIVO|".
    auto total = [&](const char* secao, const char* grupo, const char* rotulo, const char* coluna) {
        f.emplace(std::string(grupo) + "||" + rotulo + "|", s.at(secao).linhas.at(0).at(coluna));
    };
    linhas("Qr_Relatorio", "ATIVO", "NUMERO_CONTA", "VALOR_TOTAL");
    linhas("Qr_Estoque", "ATIVO", "CONTA", "VALOR");
    total("Qr_Estoque", "ATIVO", "TOTAL DO ATIVO", "TOTAL_GERAL_ATIVO");
    linhas("Qr_Passivo", "PASSIVO", "CONTA", "VALOR");
    total("Qr_Passivo", "PASSIVO", "TOTAL DO PASSIVO", "TOTAL_PASSIVO");
    total("Qr_Passivo", "PASSIVO", "PREJUÍZO ACUMULADO NO PERÍODO", "PREJUIZO_ACUMULADO");
    total("Qr_Passivo", "PASSIVO", "Diferença de Balanço", "DIFERENCA_BALANCO");
    return f;
}

// The comparison's figures at each date are those of two separate runs: the
// later one as asked, the earlier one with its period moved back as far.
TEST(Ferramenta, ComparacaoIgualADuasExecucoes)
{
    const korva::TDateTime hoje = korva::Date();
    const korva::test::TempDatabase database("balanco-tool-comparacao", DemoDeHoje(hoje));
    const auto dia = [](double d) { return korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(d)); };
    const fs::path arquivo = database.Scratch().File("balanco.tsv");
    auto roda = [&](double de, double ate, double base, std::vector<std::string> extra) {
        std::vector<std::string> args{"--db", database.Folder(), "--empresa", "1", "--de", dia(de), "--ate", dia(ate),
                                      "--base", dia(base), "--almoxarifados", "1,2,3,4,5,6,7,8,9,10", "-o", arquivo.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Saida s = Roda(args, database.Scratch().Path());
        EXPECT_EQ(s.codigo, 0) << s.err;
        return Secoes(Le(arquivo));
    };
    const double h = hoje.value;
    const auto comparacao = roda(h - 300, h, h, {"--comparar-com", dia(h - 45)});
    const auto depois = Figuras(roda(h - 300, h, h, {}));
    // The comparison date lies 45 days back, so both ends of the period move by 45: from h - 300
    // and h to h - 345 and h - 45. The period is 300 days long in both runs.
    const auto antes = Figuras(roda(h - 345, h - 45, h - 45, {}));
    ASSERT_EQ(comparacao.size(), 1u);
    const Secao& c = comparacao.at("Comparacao");
    EXPECT_EQ(c.colunas, (std::vector<std::string>{"GRUPO", "CONTA", "DESCRICAO", "BANCO", "VALOR", "VALOR_COMPARADO",
                                                    "VARIACAO", "VARIACAO_PERCENTUAL"}));
    std::multimap<std::string, std::string> valor, comparado;
    for (std::size_t i = 0; i < c.linhas.size(); ++i) {
        const auto& l = c.linhas[i];
        const std::string chave = l.at("GRUPO") + "|" + l.at("CONTA") + "|" + l.at("DESCRICAO") + "|" + l.at("BANCO");
        // A line of one date only is zero at the other.
        if (!(l.at("VALOR") == "0" && !depois.count(chave)))
            valor.emplace(chave, l.at("VALOR"));
        if (!(l.at("VALOR_COMPARADO") == "0" && !antes.count(chave)))
            comparado.emplace(chave, l.at("VALOR_COMPARADO"));
        const double v = c.num(i, "VALOR"), a = c.num(i, "VALOR_COMPARADO");
        EXPECT_NEAR(c.num(i, "VARIACAO"), v - a, 1e-6) << chave;
        // With an earlier figure of zero there is no percentage and the field is empty, which num
        // would hide as 0, so the text is compared. Otherwise the divisor is the absolute value,
        // which keeps the sign of the change: from -200 to 50 is 250 / 200 * 100 = 125 percent, a
        // rise.
        if (a == 0)
            EXPECT_EQ(l.at("VARIACAO_PERCENTUAL"), "") << chave;
        else
            EXPECT_NEAR(c.num(i, "VARIACAO_PERCENTUAL"), (v - a) / std::fabs(a) * 100, 1e-9) << chave;
    }
    // Equality works both ways: a line the comparison lacks fails as well as one it has too many.
    EXPECT_EQ(valor, depois);
    EXPECT_EQ(comparado, antes);
    EXPECT_EQ(c.linhas.back().at("DESCRICAO"), "Diferença de Balanço");
}

} // namespace

namespace {

// Turns an amount into whole cents so that sums can be compared with ==: 10.9999999 and 11.0 both
// give 1100, while 10.99 gives 1099.
double Centavos(double v) { return std::round(v * 100); }

// Every line a user can open adds up, to the cent, from the rows the tool
// lists behind it; and a user limited to one company sees no other's rows.
TEST(Ferramenta, DetalheSomaAFiguraDeCadaLinha)
{
    const korva::TDateTime hoje = korva::Date();
    const korva::test::TempDatabase database("balanco-tool-detalhe", DemoDeHoje(hoje));
    korva::server::Server::Open(database.Folder())->SetUser("so2", "senha-de-so2", {2});
    const auto dia = [](double d) { return korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(d)); };
    const fs::path arquivo = database.Scratch().File("balanco.tsv");
    auto roda = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--db", database.Folder(), "--de", dia(hoje.value - 300), "--ate", dia(hoje.value),
                                      "--base", dia(hoje.value), "--almoxarifados", "1,2,3,4,5,6,7,8,9,10", "-o", arquivo.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Saida s = Roda(args, database.Scratch().Path());
        EXPECT_EQ(s.codigo, 0) << s.err;
        return Secoes(Le(arquivo));
    };
    // An empty grupo adds up all the rows. GRUPO is looked up only when a group is given, so
    // details without that column can be summed too.
    auto soma = [](const Secao& s, const char* coluna, const std::string& grupo = {}) {
        double total = 0;
        for (std::size_t i = 0; i < s.linhas.size(); ++i)
            if (grupo.empty() || s.linhas[i].at("GRUPO") == grupo)
                total += s.num(i, coluna);
        return total;
    };
    const auto balanco = roda({"--empresa", "1"});
    const Secao& rel = balanco.at("Qr_Relatorio");
    const Secao& est = balanco.at("Qr_Estoque");
    const Secao& pas = balanco.at("Qr_Passivo");

    // The line of receivables is the first row of its section, as are payables and stock in
    // theirs, so row 0 is the figure these details explain.
    EXPECT_EQ(Centavos(soma(roda({"--empresa", "1", "--detalhe", "receber"}).at("Detalhe"), "VALOR_ATUALIZADO")),
              Centavos(rel.num(0, "VALOR_TOTAL")));
    EXPECT_EQ(Centavos(soma(roda({"--empresa", "1", "--detalhe", "pagar"}).at("Detalhe"), "VALOR_ABERTO")),
              Centavos(pas.num(0, "VALOR")));
    EXPECT_EQ(Centavos(soma(roda({"--empresa", "1", "--detalhe", "estoque"}).at("Detalhe"), "VALOR")),
              Centavos(est.num(0, "VALOR")));

    // Each bank account's running balance ends on its line.
    const Secao bancos = roda({"--empresa", "1", "--detalhe", "bancos"}).at("Detalhe");
    std::map<std::string, double> ultimo;
    // Each row overwrites its account's entry, so the balance of the last row remains: 100, 80,
    // 130 leaves 130. This relies on the rows of an account being listed in the order the balance
    // runs.
    for (std::size_t i = 0; i < bancos.linhas.size(); ++i)
        ultimo[bancos.linhas[i].at("NUMERO_CONTA") + "|" + bancos.linhas[i].at("NOME_BANCO")] = bancos.num(i, "SALDO");
    std::size_t contas = 0;
    for (std::size_t i = 0; i < rel.linhas.size(); ++i) {
        if (rel.linhas[i].at("ORDEM") != "1")
            continue;
        ++contas;
        const std::string chave = rel.linhas[i].at("NUMERO_CONTA") + "|" + rel.linhas[i].at("NOME_BANCO");
        ASSERT_TRUE(ultimo.count(chave)) << chave;
        EXPECT_EQ(Centavos(ultimo.at(chave)), Centavos(rel.num(i, "VALOR_TOTAL"))) << chave;
    }
    // The loop finds a detail for each account line; equal counts show the reverse, that no
    // account has details without a line in the report.
    EXPECT_EQ(ultimo.size(), contas);

    // Every accounting account line, on its side (the line of no account included).
    for (const auto& [secao, grupo] : {std::pair{&est, "ATIVO"}, {&pas, "PASSIVO"}})
        for (std::size_t i = 0; i < secao->linhas.size(); ++i) {
            if (secao->linhas[i].at("ORDEM") != "1")
                continue;
            const std::string conta = secao->linhas[i].at("CONTA");
            const Secao d = roda({"--empresa", "1", "--detalhe", "conta=" + conta}).at("Detalhe");
            // Only rows of the line's own side are added, since the detail of an account can hold
            // rows of both groups. For the line without an account the option is just "conta=",
            // with nothing after the sign.
            EXPECT_EQ(Centavos(soma(d, "VALOR", grupo)), Centavos(secao->num(i, "VALOR"))) << grupo << " " << conta;
        }

    // A user of company 2 only, under company 0: no row of another company.
    for (const char* d : {"receber", "pagar", "conta=2.2.01"}) {
        const Secao s = roda({"--empresa", "0", "--user", "so2", "--password", "senha-de-so2", "--detalhe", d}).at("Detalhe");
        // Without this check an empty detail would pass, because the loop over its rows would test
        // nothing.
        EXPECT_FALSE(s.linhas.empty()) << d;
        for (const auto& l : s.linhas)
            EXPECT_EQ(l.at("CODIGO_EMPRESA"), "2") << d;
    }
}

} // namespace

namespace {

// The text output's runs and the workbook's of the same options, on the demo data.
class PlanilhaIgualAoTexto : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The date is stored before the database is made, as DemoDeHoje needs it, and Args later
        // takes the same one. Reading the clock again in a test could put its period on another
        // day than the rows.
        hoje_ = korva::Date();
        database_ = new korva::test::TempDatabase("balanco-tool-planilha", DemoDeHoje(hoje_));
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
    }
    static std::string Dia(double d) { return korva::FormatDateTime("dd/mm/yyyy", korva::TDateTime(d)); }
    static std::vector<std::string> Args(std::vector<std::string> extra)
    {
        const double h = hoje_.value;
        std::vector<std::string> args{"--db", database_->Folder(), "--empresa", "1", "--de", Dia(h - 300), "--ate", Dia(h),
                                      "--base", Dia(h), "--almoxarifados", "1,2,3,4,5,6,7,8,9,10"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Runs the options with the text output and returns one section. A section that is missing
    // comes back empty instead of throwing, so callers must assert that it has rows before
    // comparing anything.
    static Secao Texto(std::vector<std::string> extra, const std::string& secao)
    {
        const fs::path arquivo = database_->Scratch().File("texto.tsv");
        extra.insert(extra.end(), {"-o", arquivo.string()});
        const Saida s = Roda(Args(extra), database_->Scratch().Path());
        EXPECT_EQ(s.codigo, 0) << s.err;
        const auto secoes = Secoes(Le(arquivo));
        return secoes.count(secao) ? secoes.at(secao) : Secao{};
    }
    // Runs the same options as a workbook and returns its first sheet. The checks are EXPECT
    // because ASSERT can't be used in a function that returns a value; after a failed read the
    // caller gets an empty sheet.
    static korva::test::WorkbookSheet Planilha(std::vector<std::string> extra)
    {
        const fs::path arquivo = database_->Scratch().File("planilha.xlsx");
        extra.insert(extra.end(), {"--formato", "xlsx", "-o", arquivo.string()});
        const Saida s = Roda(Args(extra), database_->Scratch().Path());
        EXPECT_EQ(s.codigo, 0) << s.err;
        const auto wb = korva::test::ReadWorkbook(arquivo.string());
        EXPECT_TRUE(wb.ok) << wb.error;
        return wb.ok && !wb.sheets.empty() ? wb.sheets[0] : korva::test::WorkbookSheet{};
    }
    // A cell that doesn't exist reads as empty text, which lets it be compared with an empty field
    // of the text output.
    static std::string TextoDa(const korva::test::WorkbookSheet& f, int linha, int coluna)
    {
        const auto* c = f.at(linha, coluna);
        return c ? c->text : std::string();
    }

    static korva::TDateTime hoje_;
    static korva::test::TempDatabase* database_;
};
korva::TDateTime PlanilhaIgualAoTexto::hoje_;
korva::test::TempDatabase* PlanilhaIgualAoTexto::database_ = nullptr;

// Each line of the text output's comparison is a row of the workbook with the
// same texts and figures; its variation and percent are formulas over the
// row's two figures whose stored results are the text output's.
TEST_F(PlanilhaIgualAoTexto, Comparacao)
{
    const std::vector<std::string> comparar = {"--comparar-com", Dia(hoje_.value - 45)};
    const Secao c = Texto(comparar, "Comparacao");
    const auto folha = Planilha(comparar);
    EXPECT_EQ(folha.name, "Comparação");
    std::vector<int> linhas;
    // A formula in column 6 is what tells a data row from headings and parameters. The rows found
    // are paired with the text output's by position, so both must list the lines in the same
    // order.
    for (int linha = 1; linha <= folha.maxRow; ++linha)
        if (const auto* v = folha.at(linha, 6); v && v->type == 'f')
            linhas.push_back(linha);
    ASSERT_FALSE(c.linhas.empty());
    ASSERT_EQ(linhas.size(), c.linhas.size());
    std::size_t vazios = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const int r = linhas[i];
        const std::string n = std::to_string(r);
        const auto& l = c.linhas[i];
        EXPECT_EQ(TextoDa(folha, r, 1), l.at("CONTA")) << r;
        EXPECT_EQ(TextoDa(folha, r, 2), l.at("DESCRICAO")) << r;
        EXPECT_EQ(TextoDa(folha, r, 3), l.at("BANCO")) << r;
        for (const auto& [coluna, campo] : {std::pair{4, "VALOR"}, {5, "VALOR_COMPARADO"}}) {
            const auto* v = folha.at(r, coluna);
            ASSERT_TRUE(v && v->type == 'n') << r << " " << campo;
            EXPECT_EQ(v->number, c.num(i, campo)) << r << " " << campo;
            EXPECT_EQ(v->format, "#,##0.00");
        }
        const auto* variacao = folha.at(r, 6);
        // In row 12 the formula must read =D12-E12, and the percentage divides F12 by ABS(E12). A
        // reference to a neighbouring row would still look right on screen, so the text of the
        // formula is compared and not only its result.
        EXPECT_EQ(variacao->text, "=D" + n + "-E" + n);
        EXPECT_EQ(variacao->resultType, 'n') << r;
        EXPECT_EQ(variacao->resultNumber, c.num(i, "VARIACAO")) << r;
        const auto* percentual = folha.at(r, 7);
        ASSERT_TRUE(percentual && percentual->type == 'f') << r;
        EXPECT_EQ(percentual->text, "=IF(E" + n + "=0,\"\",F" + n + "/ABS(E" + n + ")*100)");
        if (l.at("VARIACAO_PERCENTUAL").empty()) {
            ++vazios;
            // For an earlier figure of zero the formula gives an empty string, and the stored
            // result then has no type. It must not be stored as 0, which would read as "no
            // change".
            EXPECT_EQ(percentual->resultType, 0) << r << " " << percentual->resultText;
        } else {
            EXPECT_EQ(percentual->resultType, 'n') << r;
            EXPECT_EQ(percentual->resultNumber, c.num(i, "VARIACAO_PERCENTUAL")) << r;
        }
    }
    // At least one line must have a percentage, otherwise its branch above was never tried.
    EXPECT_LT(vazios, linhas.size());
    // Both dates head the figures' columns.
    bool cabecalho = false;
    for (int linha = 1; linha <= folha.maxRow; ++linha)
        cabecalho = cabecalho || (TextoDa(folha, linha, 4) == "Em " + Dia(hoje_.value)
                                  && TextoDa(folha, linha, 5) == "Em " + Dia(hoje_.value - 45));
    EXPECT_TRUE(cabecalho);
}

// The rows behind a figure: the text output's columns as the header row, its
// rows as typed cells (numbers, dates as dd/mm/yyyy, texts), and below them
// each side's total as a SUM over its rows that gives the line's figure.
TEST_F(PlanilhaIgualAoTexto, Detalhe)
{
    const std::map<std::string, Secao> balanco = [] {
        const fs::path arquivo = database_->Scratch().File("balanco.tsv");
        const Saida s = Roda(Args({"-o", arquivo.string()}), database_->Scratch().Path());
        EXPECT_EQ(s.codigo, 0) << s.err;
        return Secoes(Le(arquivo));
    }();
    const Secao& rel = balanco.at("Qr_Relatorio");
    const Secao& pas = balanco.at("Qr_Passivo");
    double bancos = 0;
    // The bank detail covers all the accounts in one list, so its total is compared with the sum
    // of the account lines, those with ORDEM 1.
    for (std::size_t i = 0; i < rel.linhas.size(); ++i)
        if (rel.linhas[i].at("ORDEM") == "1")
            bancos += rel.num(i, "VALOR_TOTAL");
    // Starts at 1 to pass over the block's own line, then takes the first line that names an
    // account.
    std::size_t conta = 1;
    while (conta < pas.linhas.size() && pas.linhas[conta].at("CONTA").empty())
        ++conta;
    ASSERT_LT(conta, pas.linhas.size());

    struct Caso {
        std::string detalhe;
        const char* valor;
        int colunaDoValor;                         // counted from 1
        std::map<std::string, double> figuras;     // the total's caption -> the line's figure
    };
    const Caso casos[] = {
        {"receber", "VALOR_ATUALIZADO", 9, {{"TOTAL", rel.num(0, "VALOR_TOTAL")}}},
        {"bancos", "VALOR", 10, {{"TOTAL", bancos}}},
        {"conta=" + pas.linhas[conta].at("CONTA"), "VALOR", 10, {{"TOTAL PASSIVO", pas.num(conta, "VALOR")}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.detalhe);
        const Secao d = Texto({"--detalhe", caso.detalhe}, "Detalhe");
        const auto folha = Planilha({"--detalhe", caso.detalhe});
        ASSERT_FALSE(d.linhas.empty());
        // Ties the fixed column number to the column's name, so a column added to the detail stops
        // the test here instead of making it check the wrong cells.
        ASSERT_EQ(d.colunas.at(static_cast<std::size_t>(caso.colunaDoValor - 1)), caso.valor);
        int cabecalho = 0;
        // The header row is recognised by its first two names, as the number of lines above it
        // isn't fixed. Rows count from 1, so 0 means not found, and the search ends at the first
        // match.
        for (int linha = 1; linha <= folha.maxRow && !cabecalho; ++linha)
            if (TextoDa(folha, linha, 1) == d.colunas[0] && TextoDa(folha, linha, 2) == d.colunas[1])
                cabecalho = linha;
        ASSERT_GT(cabecalho, 0);
        for (std::size_t c = 0; c < d.colunas.size(); ++c)
            EXPECT_EQ(TextoDa(folha, cabecalho, static_cast<int>(c) + 1), d.colunas[c]);
        for (std::size_t i = 0; i < d.linhas.size(); ++i) {
            const int r = cabecalho + 1 + static_cast<int>(i);
            for (std::size_t c = 0; c < d.colunas.size(); ++c) {
                const std::string& esperado = d.linhas[i].at(d.colunas[c]);
                const auto* v = folha.at(r, static_cast<int>(c) + 1);
                // An empty field must not become a 0 or an empty text: the cell is either absent
                // or has no type.
                if (esperado.empty()) {
                    EXPECT_TRUE(!v || v->type == 0) << r << " " << d.colunas[c];
                    continue;
                }
                ASSERT_TRUE(v) << r << " " << d.colunas[c];
                // Columns whose name starts with DATA must be real dates. The cell's ISO text has
                // a T between date and time where the text output has a space, so it is replaced
                // before comparing; a date without a time has no T and stays as it is.
                const bool data = d.colunas[c].rfind("DATA", 0) == 0;
                if (data) {
                    EXPECT_EQ(v->type, 'd') << r << " " << d.colunas[c];
                    EXPECT_EQ(v->format, "dd/mm/yyyy");
                    std::string iso = v->text;
                    std::replace(iso.begin(), iso.end(), 'T', ' ');
                    EXPECT_EQ(iso, esperado) << r << " " << d.colunas[c];
                } else if (v->type == 'n') {
                    EXPECT_EQ(v->number, korva::ParsePlainNumber(esperado).value()) << r << " " << d.colunas[c];
                } else {
                    EXPECT_EQ(v->type, 's') << r << " " << d.colunas[c];
                    EXPECT_EQ(v->text, esperado) << r << " " << d.colunas[c];
                }
            }
            const auto* valor = folha.at(r, caso.colunaDoValor);
            ASSERT_TRUE(valor);
            EXPECT_EQ(valor->type, 'n') << r;
            EXPECT_EQ(valor->format, "#,##0.00") << r;
        }
        // The totals follow the rows, each a SUM over its side's rows.
        std::map<std::string, double> totais;
        // The first row below the data: with the header in row 8 and 20 rows, the data fills 9 to
        // 28 and the totals start at 29. From there to the end of the sheet only total rows are
        // accepted.
        const int primeira = cabecalho + 1 + static_cast<int>(d.linhas.size());
        for (int r = primeira; r <= folha.maxRow; ++r) {
            const auto* t = folha.at(r, caso.colunaDoValor);
            ASSERT_TRUE(t) << r;
            EXPECT_EQ(t->type, 'f');
            EXPECT_EQ(t->text.rfind("=SUM(", 0), 0u) << t->text;
            EXPECT_EQ(t->resultType, 'n');
            totais[TextoDa(folha, r, 1)] = t->resultNumber;
        }
        ASSERT_FALSE(totais.empty());
        // With a single total the range is known in full. Column 10 becomes the letter J, so in
        // the example above the formula is =SUM(J9:J28). If both sides have a total, only the
        // start of each formula and its stored result are checked.
        if (totais.size() == 1) {
            const char letra = static_cast<char>('A' + caso.colunaDoValor - 1);
            EXPECT_EQ(folha.at(primeira, caso.colunaDoValor)->text,
                      "=SUM(" + std::string(1, letra) + std::to_string(cabecalho + 1) + ":" + std::string(1, letra)
                          + std::to_string(primeira - 1) + ")");
        }
        // The stored result is compared with the line's figure from the balance run in whole
        // cents, because the line and the sum of its rows are added up separately.
        for (const auto& [rotulo, figura] : caso.figuras) {
            ASSERT_TRUE(totais.count(rotulo)) << rotulo;
            EXPECT_EQ(Centavos(totais.at(rotulo)), Centavos(figura)) << rotulo;
        }
    }
}

// A target the run cannot replace keeps what it held, whatever the output.
TEST_F(PlanilhaIgualAoTexto, FalhaDeixaOArquivoAntigo)
{
    const fs::path antigo = fs::path(database_->Scratch().File("antigo"));
    std::ofstream(antigo) << "antigo";
    fs::permissions(antigo, fs::perms::owner_read);
    // The format stands at index 3 in all three, and the messages below print entries 2 and 3, so
    // a new case needs at least four entries. The target has no extension, which leaves the format
    // to --formato.
    const std::vector<std::string> casos[] = {
        {"--comparar-com", Dia(hoje_.value - 45), "--formato", "xlsx"},
        {"--comparar-com", Dia(hoje_.value - 45), "--formato", "pdf"},
        {"--detalhe", "receber", "--formato", "xlsx"},
    };
    // The cases share one target, so each also finds it as the previous failed run left it.
    for (const auto& caso : casos) {
        std::vector<std::string> extra = caso;
        extra.insert(extra.end(), {"-o", antigo.string()});
        const Saida s = Roda(Args(extra), database_->Scratch().Path());
        EXPECT_EQ(s.codigo, 1) << caso[2] << caso[3] << s.err;
        EXPECT_NE(s.err.find("balanco: "), std::string::npos) << s.err;
        EXPECT_EQ(Le(antigo), "antigo") << caso[2] << caso[3];
    }
}

} // namespace
