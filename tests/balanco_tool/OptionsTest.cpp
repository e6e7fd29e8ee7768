// The tool's command line: every fault is reported against the option at
// fault, before the database is reached.
#include <gtest/gtest.h>

#include "tools/balanco/BalancoOptions.h"

#include "platform/core/DateTime.h"

using korva::tools::OptionError;
using korva::tools::ParseBalancoOptions;

namespace {

std::vector<std::string> Validas()
{
    return {"--db", "/tmp/x", "--de", "01/03/2024", "--ate", "31/03/2024", "--base", "10/04/2024", "--almoxarifados", "1,2"};
}

std::vector<std::string> Com(std::vector<std::string> extra)
{
    auto a = Validas();
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::vector<std::string> Sem(const std::string& opcao)
{
    auto a = Validas();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] == opcao) {
            a.erase(a.begin() + static_cast<long>(i), a.begin() + static_cast<long>(i) + 2);
            break;
        }
    return a;
}

struct CasoOpcao {
    std::string nome;
    std::vector<std::string> args;
    std::string opcao; // the message starts with it
};

void PrintTo(const CasoOpcao& c, std::ostream* os) { *os << c.nome; }

const CasoOpcao kErros[] = {
    {"DataInexistente", Com({"--de", "31/02/2024"}), "--de"},
    {"DataSemZeros", Com({"--ate", "1/4/2024"}), "--ate"},
    {"DataComHora", Com({"--base", "10/04/2024 10:00"}), "--base"},
    {"DataTexto", Com({"--base", "ontem"}), "--base"},
    {"AnoZero", Com({"--de", "01/01/0000"}), "--de"},
    {"OpcaoDesconhecida", Com({"--empresas", "1"}), "--empresas"},
    {"FaltaDb", Sem("--db"), "--db"},
    {"FaltaDe", Sem("--de"), "--de"},
    {"FaltaAte", Sem("--ate"), "--ate"},
    {"FaltaBase", Sem("--base"), "--base"},
    {"FaltaAlmoxarifados", Sem("--almoxarifados"), "--almoxarifados"},
    {"FaltaValorNoFim", Com({"--empresa"}), "--empresa"},
    {"EmpresaNegativa", Com({"--empresa", "-1"}), "--empresa"},
    {"EmpresaFracionaria", Com({"--empresa", "1.5"}), "--empresa"},
    {"EmpresaTexto", Com({"--empresa", "um"}), "--empresa"},
    {"EmpresaLocalComEspaco", Com({"--empresa-local", " 4"}), "--empresa-local"},
    {"AlmoxarifadoVazioNaLista", Com({"--almoxarifados", "1,,2"}), "--almoxarifados"},
    {"AlmoxarifadoVirgulaNoFim", Com({"--almoxarifados", "1,"}), "--almoxarifados"},
    {"AlmoxarifadoTexto", Com({"--almoxarifados", "1,a"}), "--almoxarifados"},
    {"AlmoxarifadoComEspacoNoFim", Com({"--almoxarifados", "1 ,2"}), "--almoxarifados"},
    {"FimAntesDoInicio", Com({"--ate", "29/02/2024"}), "--ate"},
    {"FormatoDesconhecido", Com({"--formato", "xls"}), "--formato"},
    {"PlanilhaSemArquivo", Com({"--formato", "xlsx"}), "-o"},
    {"UsuarioSemSenha", Com({"--user", "demo"}), "--password"},
    {"SenhaSemUsuario", Com({"--password", "x"}), "--user"},
};

class OpcaoInvalida : public ::testing::TestWithParam<CasoOpcao> {};

TEST_P(OpcaoInvalida, NomeiaAOpcao)
{
    const CasoOpcao& c = GetParam();
    try {
        ParseBalancoOptions(c.args);
        FAIL() << "aceitou";
    } catch (const OptionError& e) {
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind(c.opcao + ":", 0), 0u) << texto;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, OpcaoInvalida, ::testing::ValuesIn(kErros),
                         [](const ::testing::TestParamInfo<CasoOpcao>& i) { return i.param.nome; });

TEST(Opcoes, ValoresLidos)
{
    const auto o = ParseBalancoOptions(Com({"--empresa", "0", "--empresa-local", "4", "--ocultar-saldo-zero", "-o", "saida.tsv"}));
    EXPECT_EQ(o.db, "/tmp/x");
    EXPECT_EQ(o.de, korva::EncodeDate(2024, 3, 1));
    EXPECT_EQ(o.ate, korva::EncodeDate(2024, 3, 31));
    EXPECT_EQ(o.base, korva::EncodeDate(2024, 4, 10));
    ASSERT_TRUE(o.empresa.has_value());
    EXPECT_EQ(*o.empresa, 0);
    EXPECT_EQ(o.empresaLocal, 4);
    EXPECT_EQ(o.almoxarifados, (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(o.ocultarSaldoZero);
    EXPECT_EQ(o.saida, "saida.tsv");
    // Blanks in front of a code stay, as in the window's list and header.
    EXPECT_EQ(ParseBalancoOptions(Com({"--almoxarifados", "1, 2"})).almoxarifados, (std::vector<std::string>{"1", " 2"}));
}

TEST(Opcoes, PadroesEFimIgualAoInicio)
{
    auto a = Validas();
    a[5] = "01/03/2024"; // --ate equal to --de is a valid period
    const auto o = ParseBalancoOptions(a);
    EXPECT_FALSE(o.empresa.has_value()); // the session's current company
    EXPECT_EQ(o.empresaLocal, 0);
    EXPECT_FALSE(o.ocultarSaldoZero);
    EXPECT_EQ(o.formato, "tsv");
    EXPECT_TRUE(o.saida.empty());
}

TEST(Opcoes, AjudaDispensaObrigatorias)
{
    EXPECT_TRUE(ParseBalancoOptions({"--help"}).ajuda);
}

} // namespace
