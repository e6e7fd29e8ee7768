#include "data/RotinasBanco.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/TestImages.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace korva;

namespace {

class Rotinas : public ::testing::Test {
protected:
    test::ModuleFixture fx;

    void empresa(double codigo, const std::string& razao)
    {
        fx.Exec("insert into korva_fis.empresa (codigo_empresa, razao_social) values (:c, :r)",
                {{"C", Variant(codigo)}, {"R", Variant(razao)}});
    }
    std::string clausula(const std::string& coluna, int chave)
    {
        return fx.Scalar("select " + coluna + " from korva.clausula_in where chave = :k", {{"K", Variant(chave)}});
    }
    int linhas(int chave)
    {
        return std::stoi(fx.Scalar("select count(*) from korva.clausula_in where chave = :k", {{"K", Variant(chave)}}));
    }
};

TEST_F(Rotinas, NomeEmpresaRaisesOnlyAsciiLettersAndNeedsNoQueryForAll)
{
    empresa(3, "são joão comércio ltda");
    EXPECT_EQ(data::NomeEmpresa(3), "SãO JOãO COMéRCIO LTDA");
    EXPECT_EQ(data::NomeEmpresa(99), "");
    // With every statement failing, "all companies" still answers: it asks nothing.
    if (test::OnPostgres())
        GTEST_SKIP() << "a fault of every statement is a test aid of the embedded server only";
    fx.SetFault("*", "ORA-03113: end-of-file on communication channel");
    EXPECT_EQ(data::NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(data::NomeEmpresa(-5), "<Todas>");
    EXPECT_THROW(data::NomeEmpresa(3), EDatabaseError);
    fx.ClearFault();
}

TEST_F(Rotinas, LogotipoEmpresaNeverRaises)
{
    // No row for the current company (1).
    EXPECT_EQ(data::LogotipoEmpresa(), nullptr);
    empresa(1, "Korva");
    EXPECT_EQ(data::LogotipoEmpresa(), nullptr); // null logo

    fx.Exec("update korva_fis.empresa set logotipo = :l where codigo_empresa = 1",
            {{"L", Variant::FromBlob(test::PngLogo(4, 3, Qt::red))}});
    auto logo = data::LogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(4, 3));

    fx.Exec("update korva_fis.empresa set logotipo = :l where codigo_empresa = 1", {{"L", Variant::FromBlob("not an image")}});
    EXPECT_EQ(data::LogotipoEmpresa(), nullptr);

    if (test::OnPostgres())
        GTEST_SKIP() << "a fault of every statement is a test aid of the embedded server only";
    fx.SetFault("*", "ORA-03113: end-of-file on communication channel");
    EXPECT_EQ(data::LogotipoEmpresa(), nullptr);
    fx.ClearFault();
}

TEST_F(Rotinas, SessionQuestions)
{
    EXPECT_EQ(data::UsuarioBanco(), UpperCase(fx.user));
    EXPECT_EQ(data::EmpresaAtual(), 1);
    fx.Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {{"EMPRESA", Variant(7.0)}});
    EXPECT_EQ(data::EmpresaAtual(), 7);

    fx.SetClockOffset(-6 * 3600.0);
    const double diff = Now().value - data::DataServidor().value;
    EXPECT_NEAR(diff, 0.25, 0.01);
    fx.SetClockOffset(0);
}

TEST_F(Rotinas, InsereClausulaInPicksTheColumnByKind)
{
    struct Case { Variant valor; const char* coluna; const char* esperado; };
    const Case cases[] = {
        {Variant(12), "numero", "12"},
        {Variant(-7), "numero", "-7"},
        {Variant::FromSmallInt(-300), "numero", "-300"},
        {Variant::FromByte(200), "numero", "200"},
        {Variant(1.5), "numero", "1.5"},
        {Variant(0.1), "numero", "0.1"},
        {Variant::FromSingle(2.25f), "numero", "2.25"},
        {Variant::FromCurrency(Currency::FromDouble(1234.5678)), "numero", "1234.5678"},
        {Variant(EncodeDate(2024, 3, 5)), "to_char(data, 'DD/MM/YYYY HH24:MI:SS')", "05/03/2024 00:00:00"},
        {Variant(EncodeDateTime(2024, 3, 5, 13, 4, 5)), "to_char(data, 'DD/MM/YYYY HH24:MI:SS')", "05/03/2024 13:04:05"},
        {Variant("texto com 'aspas'"), "caracter", "texto com 'aspas'"},
        {Variant::FromUString("ação"), "caracter", "ação"},
    };
    for (const auto& c : cases) {
        data::LimpaClausulaIn(5);
        data::InsereClausulaIn(5, c.valor);
        EXPECT_EQ(linhas(5), 1) << VarKindName(c.valor.Kind());
        EXPECT_EQ(clausula(c.coluna, 5), c.esperado) << VarKindName(c.valor.Kind());
    }
}

TEST_F(Rotinas, InsereClausulaInRefusesOtherKindsBeforeTheDatabase)
{
    const Variant refused[] = {
        Variant(), Variant::Null(), Variant(true), Variant::FromInt64(12), Variant::FromShortInt(1),
        Variant::FromWord(1), Variant::FromLongWord(1), Variant::FromUInt64(1), Variant::FromOleStr("x"),
        Variant::FromArray({Variant(1)}),
    };
    data::LimpaClausulaIn(2);
    data::InsereClausulaIn(2, Variant(1));
    for (const auto& v : refused) {
        try {
            data::InsereClausulaIn(2, v);
            ADD_FAILURE() << VarKindName(v.Kind());
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(linhas(2), 1);
}

TEST_F(Rotinas, LimpaClausulaInClearsOnlyItsKey)
{
    data::InsereClausulaIn(1, Variant(10));
    data::InsereClausulaIn(1, Variant(11));
    data::InsereClausulaIn(2, Variant(20));
    data::LimpaClausulaIn(1);
    EXPECT_EQ(linhas(1), 0);
    EXPECT_EQ(linhas(2), 1);
}

TEST_F(Rotinas, LeParametrosSessaoReadsAndConsumesTheModuleRows)
{
    auto row = [this](const std::string& name, const std::string& value, int order) {
        fx.Exec("insert into korva.korva_session (name, c_value, n_value) values (:n, :v, :o)",
                {{"N", Variant(name)}, {"V", Variant(value)}, {"O", Variant(order)}});
    };
    row("*BDE*USER NAME", "fulano", 3);
    row("*BDE*LANGUAGE", "2", 1);
    row("*BDE*PASS*BDE*WORD", "a=b=c", 2);
    row("OTHER*BDE*ROW", "kept", 0);
    row("PLAIN", "kept too", 4);

    std::string texto;
    data::LeParametrosSessao(texto);
    EXPECT_EQ(texto, "LANGUAGE=2\r\nPASSWORD=a=b=c\r\nUSER NAME=fulano");
    EXPECT_EQ(fx.Scalar("select count(*) from korva.korva_session"), "2");
    data::LeParametrosSessao(texto);
    EXPECT_EQ(texto, "");
}

} // namespace
