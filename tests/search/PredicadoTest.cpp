#include "framework/search/TF_PesquisaGlobal5.h"

#include <gtest/gtest.h>

namespace korva::search {
namespace {

struct PredicadoCase {
    const char* operador;
    const char* valor;
    const char* expected;
};

class PredicadoTest : public ::testing::TestWithParam<PredicadoCase> {};

TEST_P(PredicadoTest, BuildsTheCondition)
{
    const PredicadoCase& c = GetParam();
    EXPECT_EQ(TF_PesquisaGlobal5::Predicado(c.operador, c.valor), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, PredicadoTest,
    ::testing::Values(
        PredicadoCase{"Iniciado", "abc", "LIKE 'abc%' "},
        PredicadoCase{"Finalizado", "abc", "LIKE '%abc' "},
        PredicadoCase{"Contendo", "abc", "LIKE '%abc%' "},
        PredicadoCase{"=", "abc", "= 'abc' "},
        PredicadoCase{"<", "10", "< '10' "},
        PredicadoCase{"<=", "10", "<= '10' "},
        PredicadoCase{">", "10", "> '10' "},
        PredicadoCase{">=", "10", ">= '10' "},
        PredicadoCase{"<>", "x", "<> 'x' "},
        // The value loses its outer blanks, never its inner ones.
        PredicadoCase{"Iniciado", "  a b  ", "LIKE 'a b%' "},
        PredicadoCase{"=", "\t7 \n", "= '7' "},
        // Single quotes inside the value are doubled, in every form.
        PredicadoCase{"Contendo", "D'Ávila", "LIKE '%D''Ávila%' "},
        PredicadoCase{"=", "'", "= '''' "},
        PredicadoCase{"Finalizado", "a''b", "LIKE '%a''''b' "},
        // Wildcards typed by the user keep their meaning.
        PredicadoCase{"Iniciado", "a_%", "LIKE 'a_%%' "},
        // An empty value.
        PredicadoCase{"Iniciado", "", "LIKE '%' "},
        PredicadoCase{"Finalizado", "   ", "LIKE '%' "},
        PredicadoCase{"Contendo", "", "LIKE '%%' "},
        PredicadoCase{"=", "", "= '' "},
        // Operator texts are compared exactly: anything else is written as given.
        PredicadoCase{"iniciado", "a", "iniciado 'a' "},
        PredicadoCase{"", "a", " 'a' "}));

} // namespace
} // namespace korva::search
