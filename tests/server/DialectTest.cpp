// The dialect's meaning, statement by statement, on the server the program
// runs on (the embedded server, and PostgreSQL in the run test_dialect_pg).
#include "ServerFixture.h"

#include "platform/core/DateTime.h"

using namespace korva;
using namespace korva::server;
using namespace korva::server::test;

namespace {

class Dialect : public AnyServerFixture {
protected:
    void SetUp() override
    {
        AnyServerFixture::SetUp();
        Rows("korva_fis.empresa", "codigo_empresa, razao_social", {{1, "Alfa Ltda"}, {2, "beta S.A."}, {3, "Gama"}});
        Rows("korva_fis.conta_contabil", "codigo_conta_contabil, conta, descricao", {{1, "1.1", "Caixa"}, {2, "1.2", "caixa pequeno"}});
    }
};

struct Case {
    const char* sql;
    const char* tsv; // header and rows, lines ending in \n
};

TEST_F(Dialect, StatementsGiveTheServersResults)
{
    const Case cases[] = {
        // '' is NULL; || treats NULL as empty text.
        {"select '' a, nvl('', 'vazio') b from dual", "A\tB\n\tvazio\n"},
        {"select 'a' || null || 'b' x, null || null y from dual", "X\tY\nab\t\n"},
        {"select count(*) n from dual where '' is null", "N\n1\n"},
        // decode compares NULL with NULL as equal.
        {"select decode(null, null, 'igual', 'diferente') d, decode(2, 1, 'um', 2, 'dois', 'outro') e, decode(9, 1, 'um', 'outro') f, decode(9, 1, 'um') g from dual",
         "D\tE\tF\tG\nigual\tdois\toutro\t\n"},
        {"select nvl(null, 5) a, nvl(3, 5) b from dual", "A\tB\n5\t3\n"},
        // Dates with and without a format.
        {"select to_char(to_date('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD MM YYYY HH24 MI SS') t from dual", "T\n05 03 2024 14 07 09\n"},
        {"select to_date('05-03-2024') d from dual", "D\n2024-03-05 00:00:00\n"},
        {"select to_char(to_date('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS')) t from dual", "T\n05-03-2024\n"},
        {"select trunc(to_date('05/03/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS')) d from dual", "D\n2024-03-05 00:00:00\n"},
        // Numbers to text with a format: the sign position is a blank.
        {"select to_char(1, '00') a, to_char(-1, '00') b, to_char(12, '00') c from dual", "A\tB\tC\n 01\t-01\t 12\n"},
        {"select '(' || to_char(codigo_empresa, '00') || ') ' || razao_social r from korva_fis.empresa order by codigo_empresa",
         "R\n( 01) Alfa Ltda\n( 02) beta S.A.\n( 03) Gama\n"},
        // Text and number functions.
        {"select upper('ação') u, lower('AÇÃO') l, substr('abcdef', 2, 3) s, substr('abcdef', -2) t, abs(-2.5) a from dual",
         "U\tL\tS\tT\tA\nAÇÃO\tação\tbcd\tef\t2.5\n"},
        {"select round(2.675, 2) a, round(-2.5) b, round(1234.5, -2) c from dual", "A\tB\tC\n2.68\t-3\t1200\n"},
        // Unquoted names come back in upper case, quoted ones as written.
        {"select codigo_empresa, razao_social Nome, razao_social \"Nome Exato\" from korva_fis.empresa where codigo_empresa = 1",
         "CODIGO_EMPRESA\tNOME\tNome Exato\n1\tAlfa Ltda\tAlfa Ltda\n"},
        // LIKE tells upper from lower case.
        {"select descricao from korva_fis.conta_contabil where descricao like 'Caixa%' order by 1", "DESCRICAO\nCaixa\n"},
        {"select descricao from korva_fis.conta_contabil where descricao like 'caixa%' order by 1", "DESCRICAO\ncaixa pequeno\n"},
        // The one-row table.
        {"select dummy from korva.dual", "DUMMY\nX\n"},
        {"select user \"USER\" from dual", "USER\nAUDITOR\n"},
        // DELETE without FROM.
        {"delete korva_fis.conta_contabil where codigo_conta_contabil = 2", ""},
        {"select count(*) n from korva_fis.conta_contabil", "N\n1\n"},
    };
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(Run(c.sql), c.tsv) << c.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.sql << ": " << e.what();
        }
    }
}

TEST_F(Dialect, ColumnTypesAndValues)
{
    Exec("insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, data_emissao, valor_titulo, origem) values (1, :d, 10, 'M')",
         {{"D", Variant(TDateTime(45000.5))}});
    auto cursor = session->Execute("select data_emissao, valor_titulo, origem, sequencial_titulo_pagar + 0.5 soma, sysdate agora from korva_fin.titulo_pagar", {});
    const auto& cols = cursor->Columns();
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].type, db::FieldType::DateTime);
    EXPECT_EQ(cols[1].type, db::FieldType::Float);
    EXPECT_EQ(cols[2].type, db::FieldType::String);
    EXPECT_EQ(cols[3].type, db::FieldType::Float);
    EXPECT_EQ(cols[4].type, db::FieldType::DateTime);
    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(cursor->Value(0).Kind(), VarKind::Date);
    EXPECT_DOUBLE_EQ(cursor->Value(0).AsDateTime().value, 45000.5);
    EXPECT_EQ(cursor->Value(1).Kind(), VarKind::Double);
    EXPECT_DOUBLE_EQ(cursor->Value(1).AsDouble(), 10);
    EXPECT_EQ(cursor->Value(2).Kind(), VarKind::String);
    EXPECT_DOUBLE_EQ(cursor->Value(3).AsDouble(), 1.5);
    EXPECT_EQ(cursor->Value(4).Kind(), VarKind::Date);
    EXPECT_FALSE(cursor->Next());
}

TEST_F(Dialect, BindValuesByKind)
{
    Exec("insert into korva_fis.empresa (codigo_empresa, razao_social, logotipo) values (9, 'Logo', :l)",
         {{"L", Variant::FromBlob(std::string("\x00\xFF\x10", 3))}});
    const db::ParamValues params{
        {"D", Variant(TDateTime(45000.25))}, {"N", Variant(2.5)}, {"I", Variant::FromInteger(7)},
        {"T", Variant("texto")}, {"E", Variant("")}, {"Z", Variant()}, {"EMPRESA", Variant(9.0)}};
    EXPECT_EQ(Run("select :n n, :i i, :t t, nvl(:e, 'nulo') e, nvl(:z, 'nulo') z from dual", params),
              "N\tI\tT\tE\tZ\n2.5\t7\ttexto\tnulo\tnulo\n");
    // An untyped bind: the format tells a date from a number.
    EXPECT_EQ(Run("select to_char(:d, 'DD/MM/YYYY HH24:MI') d, to_char(:n, '000') n from dual", params),
              "D\tN\n15/03/2023 06:00\t 003\n");
    for (const auto& [seq, dia] : {std::pair{1, 45000.25}, {2, 45000.0}})
        Exec("insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, data_emissao) values (:s, :d)",
             {{"S", Variant(seq)}, {"D", Variant(TDateTime(dia))}});
    EXPECT_EQ(Run("select sequencial_titulo_pagar s, data_emissao d from korva_fin.titulo_pagar where data_emissao = :d", params),
              "S\tD\n1\t2023-03-15 06:00:00\n");
    auto cursor = session->Execute("select logotipo from korva_fis.empresa where codigo_empresa = :empresa", params);
    EXPECT_EQ(cursor->Columns()[0].type, db::FieldType::Blob);
    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(cursor->Value(0).Kind(), VarKind::Blob);
    EXPECT_EQ(cursor->Value(0).RawBytes(), std::string("\x00\xFF\x10", 3));
    // A named parameter without a value is the server's error.
    EXPECT_THROW(session->Execute("select :faltando x from dual", {}), EDatabaseError);
}

TEST_F(Dialect, InsertThroughTextFollowsTheSessionFormats)
{
    // The shared routine binds every value as text; the server reads it by
    // the session's formats.
    session->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;", {});
    session->Execute("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", Variant(1)}, {"DADOS", Variant("12,5")}});
    session->Execute("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", Variant(2)}, {"DADOS", Variant("05/03/2024")}});
    session->Execute("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", Variant(2)}, {"DADOS", Variant("06/03/2024 10:11:12")}});
    EXPECT_EQ(Run("select numero from korva.clausula_in where chave = 1"), "NUMERO\n12.5\n");
    EXPECT_EQ(Run("select data from korva.clausula_in where chave = 2 order by data"), "DATA\n2024-03-05 00:00:00\n2024-03-06 10:11:12\n");
    EXPECT_THROW(session->Execute("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , :DADOS )", {{"DADOS", Variant("abc")}}), EDatabaseError);
}

TEST_F(Dialect, ErrorsComeInTheServersStyle)
{
    Exec("insert into korva_fin.banco (codigo_banco, nome) values (1, 'Um')");
    struct Err { const char* sql; const char* prefix; };
    const Err errs[] = {
        {"insert into korva_fin.banco (codigo_banco, nome) values (1, 'Outro')", "ORA-00001: unique constraint"},
        {"select to_number('abc') from dual", "ORA-01722: invalid number"},
        {"select to_date('32/01/2024', 'DD/MM/YYYY') from dual", "ORA-01847"},
        {"select x from korva_fin.nao_existe", "ORA-00942"},
    };
    for (const Err& e : errs) {
        try {
            session->Execute(e.sql, {})->Next();
            ADD_FAILURE() << e.sql;
        } catch (const EDatabaseError& ex) {
            EXPECT_EQ(ex.Message().rfind(e.prefix, 0), 0u) << e.sql << ": " << ex.Message();
        }
    }
}

} // namespace
