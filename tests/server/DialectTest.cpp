// The dialect's meaning, statement by statement, on the server the program
// runs on (the embedded server, and PostgreSQL in the run test_dialect_pg):
// one table of cases, so that what one server answers the other must too.
#include "tests/support/AnyServerFixture.h"

#include "platform/core/DateTime.h"

using namespace korva;
using namespace korva::server;
using namespace korva::test;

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

// The session's national-language settings a case runs under: the server's
// own (a session of kUser, as logged in), or the suite's as the host sets
// them (the demo user's session, TestDatabase::Login). Dates and numbers
// without a format, and the D and G marks, read and write by them.
enum class Formats { Server, Suite };

struct Case {
    const char* name;
    Formats formats;
    const char* sql;
    const char* tsv; // header and rows, lines ending in \n; or "ERROR: <the server's text>"
};

// Every case holds on both servers: the program runs once per server
// (test_dialect, test_dialect_pg). In order: a case may see what an earlier
// one changed.
const Case kCases[] = {
    // '' is NULL; || treats NULL as empty text.
    {"EmptyTextIsNull", Formats::Server, "select '' a, nvl('', 'vazio') b from dual", "A\tB\n\tvazio\n"},
    {"EmptyTextIsNullInDecode", Formats::Suite, "select nvl('', 'nulo') a, decode('', null, 1, 0) b from dual", "A\tB\nnulo\t1\n"},
    {"ConcatIgnoresNull", Formats::Server, "select 'a' || null || 'b' x, null || null y from dual", "X\tY\nab\t\n"},
    {"EmptyTextIsNullInWhere", Formats::Server, "select count(*) n from dual where '' is null", "N\n1\n"},
    // decode compares NULL with NULL as equal.
    {"Decode", Formats::Server,
     "select decode(null, null, 'igual', 'diferente') d, decode(2, 1, 'um', 2, 'dois', 'outro') e, decode(9, 1, 'um', 'outro') f, decode(9, 1, 'um') g from dual",
     "D\tE\tF\tG\nigual\tdois\toutro\t\n"},
    {"DecodeNullEqualsNull", Formats::Suite, "select decode(null, 1, 'um', null, 'nulo', 'outro') d from dual", "D\nnulo\n"},
    {"Nvl", Formats::Server, "select nvl(null, 5) a, nvl(3, 5) b from dual", "A\tB\n5\t3\n"},
    // Dates with and without a format; without one, the session's.
    {"DateFormats", Formats::Server,
     "select to_char(to_date('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD MM YYYY HH24 MI SS') t from dual", "T\n05 03 2024 14 07 09\n"},
    {"DateFormatsWithMarks", Formats::Suite,
     "select to_char(to_date('05/03/2026 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24.MI.SS') d from dual",
     "D\n2026-03-05 14.07.09\n"},
    {"ServerDateFormatRead", Formats::Server, "select to_date('05-03-2024') d from dual", "D\n2024-03-05 00:00:00\n"},
    {"ServerDateFormatWritten", Formats::Server,
     "select to_char(to_date('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS')) t from dual", "T\n05-03-2024\n"},
    {"SuiteDateFormat", Formats::Suite, "select to_char(to_date('05/03/2026')) d from dual", "D\n05/03/2026 00:00:00\n"},
    {"TruncOfDate", Formats::Server,
     "select trunc(to_date('05/03/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS')) d from dual", "D\n2024-03-05 00:00:00\n"},
    {"TruncOfDateWithoutSeconds", Formats::Suite,
     "select trunc(to_date('05/03/2026 14:07', 'DD/MM/YYYY HH24:MI')) d from dual", "D\n2026-03-05 00:00:00\n"},
    {"DateArithmetic", Formats::Suite,
     "select to_date('05/03/2026') + 1.5 a, to_date('05/03/2026') - to_date('01/03/2026') b from dual",
     "A\tB\n2026-03-06 12:00:00\t4\n"},
    {"DateReadLeniently", Formats::Suite,
     "select to_date('5-3-24', 'DD/MM/YYYY') a, to_date('05.03.2024 7', 'DD/MM/YYYY HH24:MI') b, "
     "to_date('29/feb/2024', 'DD/MON/YYYY') c, to_date(' 05/03/2024 ', 'DD/MM/YYYY') d from dual",
     "A\tB\tC\tD\n2024-03-05 00:00:00\t2024-03-05 07:00:00\t2024-02-29 00:00:00\t2024-03-05 00:00:00\n"},
    {"DayOutsideTheMonth", Formats::Suite, "select to_date('29/02/2023', 'DD/MM/YYYY') d from dual",
     "ERROR: ORA-01847: day of month must be between 1 and last day of month"},
    {"DayOutsideAnyMonth", Formats::Suite, "select to_date('32/01/2024', 'DD/MM/YYYY') d from dual",
     "ERROR: ORA-01847: day of month must be between 1 and last day of month"},
    {"MonthOutOfRange", Formats::Suite, "select to_date('05/13/2024', 'DD/MM/YYYY') d from dual", "ERROR: ORA-01843: not a valid month"},
    {"HourOutOfRange", Formats::Suite, "select to_date('05/03/2024 24:00', 'DD/MM/YYYY HH24:MI') d from dual",
     "ERROR: ORA-01850: hour must be between 0 and 23"},
    {"TextLongerThanTheFormat", Formats::Suite, "select to_date('05/03/2024 10', 'DD/MM/YYYY') d from dual",
     "ERROR: ORA-01830: date format picture ends before converting entire input string"},
    {"LetterWhereADigitGoes", Formats::Suite, "select to_date('xx/03/2024', 'DD/MM/YYYY') d from dual",
     "ERROR: ORA-01858: a non-numeric character was found where a numeric was expected"},
    {"LetterWhereALiteralGoes", Formats::Suite, "select to_date('05a03/2024', 'DD/MM/YYYY') d from dual",
     "ERROR: ORA-01861: literal does not match format string"},
    {"UnknownDateElement", Formats::Suite, "select to_date('05/03/2024', 'DD/QQ/YYYY') d from dual",
     "ERROR: ORA-01821: date format not recognized"},
    {"DateTextElements", Formats::Suite,
     "select to_char(to_date('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'dd \"de\" Mon RR, HH:mi AM') a, "
     "to_char(to_date('05/03/2024', 'DD/MM/YYYY'), 'MON mon YYYY') b, "
     "to_char(to_date('05/03/2024', 'DD/MM/YYYY') + 59.6 / 86400, 'HH24:MI:SS') c from dual",
     "A\tB\tC\n05 de Mar 24, 02:07 PM\tMAR mar 2024\t00:01:00\n"},
    {"UnknownDateTextElement", Formats::Suite, "select to_char(sysdate, 'DD/QQ') x from dual", "ERROR: ORA-01821: date format not recognized"},
    // Numbers to text with a format: the sign position is a blank.
    {"SignPositionOfTwoDigits", Formats::Server, "select to_char(1, '00') a, to_char(-1, '00') b, to_char(12, '00') c from dual",
     "A\tB\tC\n 01\t-01\t 12\n"},
    {"SignPositionInAConcatenation", Formats::Server,
     "select '(' || to_char(codigo_empresa, '00') || ') ' || razao_social r from korva_fis.empresa order by codigo_empresa",
     "R\n( 01) Alfa Ltda\n( 02) beta S.A.\n( 03) Gama\n"},
    {"NumberFormats", Formats::Suite,
     "select to_char(1234.5, '9G999D99') a, to_char(1234.5, 'FM9G999D99') b, to_char(-0.5, '990D0') c, "
     "to_char(0.5, '9D9') d, to_char(0, '999') e from dual",
     "A\tB\tC\tD\tE\n 1.234,50\t1.234,5\t  -0,5\t  ,5\t   0\n"},
    {"NumberFormatsLiteralMarks", Formats::Suite,
     "select to_char(7, 'FM000') a, to_char(2.675, '0.00') b, to_char(1234.5, '9,999.9') c, to_char(-1234.56, 'FM9G999G990D9') d, "
     "to_char(5, 'FM9.99') e from dual",
     "A\tB\tC\tD\tE\n007\t 2.68\t 1,234.5\t-1.234,6\t5.\n"},
    {"NumberTooWideForItsFormat", Formats::Suite, "select to_char(12345, '999') a, to_char(-12, '99') b from dual", "A\tB\n####\t-12\n"},
    {"UnknownNumberElement", Formats::Suite, "select to_char(1, 'L99') x from dual", "ERROR: ORA-01481: invalid number format model"},
    {"NumberAsText", Formats::Suite, "select to_char(1234.5) a, to_number('12,5') + 1 b from dual", "A\tB\n1234,5\t13.5\n"},
    // Text and number functions.
    {"TextAndNumberFunctions", Formats::Server,
     "select upper('ação') u, lower('AÇÃO') l, substr('abcdef', 2, 3) s, substr('abcdef', -2) t, abs(-2.5) a from dual",
     "U\tL\tS\tT\tA\nAÇÃO\tação\tbcd\tef\t2.5\n"},
    {"Substr", Formats::Suite, "select substr('abcdef', -2) a, substr('abcdef', 0, 2) b, substr('abc', 5) c from dual", "A\tB\tC\nef\tab\t\n"},
    {"Texts", Formats::Suite, "select upper('ação') u, lower('ÇÃO') l, length('ação') n, instr('banana', 'an', 1, 2) i from dual",
     "U\tL\tN\tI\nAÇÃO\tção\t4\t4\n"},
    {"Padding", Formats::Suite, "select lpad('7', 3, '0') a, rpad('ab', 4, '*') b, replace('banana', 'an') c from dual", "A\tB\tC\n007\tab**\tba\n"},
    {"Round", Formats::Server, "select round(2.675, 2) a, round(-2.5) b, round(1234.5, -2) c from dual", "A\tB\tC\n2.68\t-3\t1200\n"},
    {"DecimalArithmetic", Formats::Suite, "select 1/2 a, 5903289.85 - 5833627.67 b, round(2.675, 2) c, round(-2.5) d from dual",
     "A\tB\tC\tD\n0.5\t69662.18\t2.68\t-3\n"},
    {"GreatestWithNull", Formats::Suite, "select greatest(1, null, 3) g, least(4, 2) l from dual", "G\tL\n\t2\n"},
    {"DivisionByZero", Formats::Suite, "select 1/0 x from dual", "ERROR: ORA-01476: divisor is equal to zero"},
    {"InvalidNumber", Formats::Suite, "select to_number('x1') x from dual", "ERROR: ORA-01722: invalid number"},
    {"NumberBeyondADouble", Formats::Suite, "select to_number('1e400') x from dual", "ERROR: ORA-01722: invalid number"},
    {"NumberTooSmallForADouble", Formats::Suite, "select to_number('-1e-400') x from dual", "ERROR: ORA-01722: invalid number"},
    {"LargeButDoubleNumber", Formats::Suite, "select to_number('1e125') / 1e124 x, to_number('0e400') z from dual", "X\tZ\n10\t0\n"},
    // The dialect's texts end at 4000 bytes: a pad gives what fits (a
    // two-byte character is not cut), a concatenation beyond fails.
    {"PadStopsAt4000Bytes", Formats::Suite,
     "select length(lpad('x', 5000, 'ab')) a, length(rpad('x', 4001)) b, length(rpad('ç', 3000, 'ç')) c, "
     "length(rpad('x', 2001, 'ç')) d, substr(lpad('x', 4500, 'ab'), -3) e, length(lpad(rpad('x', 3999), 9999, 'y')) f from dual",
     "A\tB\tC\tD\tE\tF\n4000\t4000\t2000\t2000\tbax\t4000\n"},
    {"ConcatUpTo4000Bytes", Formats::Suite, "select length(rpad('a', 2000) || rpad('b', 2000)) n from dual", "N\n4000\n"},
    {"ConcatBeyond4000Bytes", Formats::Suite, "select rpad('a', 2000) || rpad('b', 2000) || 'c' t from dual",
     "ERROR: ORA-01489: result of string concatenation is too long"},
    // Unquoted names come back in upper case, quoted ones as written.
    {"UnquotedNamesUpperQuotedKept", Formats::Server,
     "select codigo_empresa, razao_social Nome, razao_social \"Nome Exato\" from korva_fis.empresa where codigo_empresa = 1",
     "CODIGO_EMPRESA\tNOME\tNome Exato\n1\tAlfa Ltda\tAlfa Ltda\n"},
    {"UnquotedNamesUpperQuotedKeptWithoutTable", Formats::Suite, "select 1 valor, 2 \"Misto\" from dual", "VALOR\tMisto\n1\t2\n"},
    // LIKE tells upper from lower case, and has no escape character.
    {"LikeIsCaseSensitive", Formats::Server, "select descricao from korva_fis.conta_contabil where descricao like 'Caixa%' order by 1",
     "DESCRICAO\nCaixa\n"},
    {"LikeIsCaseSensitiveLower", Formats::Server,
     "select descricao from korva_fis.conta_contabil where descricao like 'caixa%' order by 1", "DESCRICAO\ncaixa pequeno\n"},
    {"LikeIsCaseSensitiveOnText", Formats::Suite, "select count(*) n from dual where 'Abc' like 'a%'", "N\n0\n"},
    {"LikeWithoutEscape", Formats::Suite, "select count(*) n from dual where 'a\\b' like 'a\\b'", "N\n1\n"},
    // NULLs sort last ascending, first descending.
    {"NullsSortLast", Formats::Suite,
     "select v from (select 2 v from dual union all select null from dual union all select 1 from dual) order by v", "V\n1\n2\n\n"},
    {"NullsFirstDescending", Formats::Suite,
     "select v from (select 2 v from dual union all select null from dual union all select 1 from dual) order by v desc",
     "V\n\n2\n1\n"},
    // The one-row table, the session's user and company.
    {"Dual", Formats::Server, "select dummy from korva.dual", "DUMMY\nX\n"},
    {"User", Formats::Server, "select user \"USER\" from dual", "USER\nAUDITOR\n"},
    {"PackageCall", Formats::Suite, "select korva.pkg_korva.get_empresa e from dual", "E\n1\n"},
    // Tables that are not there, or not the user's to see.
    {"MissingTable", Formats::Suite, "select * from korva.nao_existe", "ERROR: ORA-00942: table or view does not exist (line 1, column 15)"},
    {"AdministrationHidden", Formats::Suite, "select * from korva.usuario",
     "ERROR: ORA-00942: table or view does not exist (line 1, column 15)"},
    // DELETE without FROM.
    {"DeleteWithoutFrom", Formats::Server, "delete korva_fis.conta_contabil where codigo_conta_contabil = 2", ""},
    {"DeleteWithoutFromDeleted", Formats::Server, "select count(*) n from korva_fis.conta_contabil", "N\n1\n"},
};

TEST_F(Dialect, StatementsGiveTheServersResults)
{
    const std::unique_ptr<db::DriverSession> suite = database->Login();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tsv(c.formats == Formats::Suite ? *suite : *session, c.sql), c.tsv) << c.sql;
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

TEST_F(Dialect, DeleteWithoutFromAndBlocksAsOneUnit)
{
    const std::unique_ptr<db::DriverSession> suite = database->Login();
    db::DriverSession& s = *suite;
    Tsv(s, "delete korva.clausula_in where chave = 7");
    EXPECT_EQ(Tsv(s, "begin insert into korva.clausula_in (chave, numero) values (7, 1); "
                     "insert into korva.clausula_in (chave, numero) values (7, :n); end;",
                  {{"N", Variant::FromDouble(2)}}),
              "");
    EXPECT_EQ(Tsv(s, "select count(*) n from korva.clausula_in where chave = 7"), "N\n2\n");
    // The second step fails: the first is undone with it.
    EXPECT_EQ(Tsv(s, "begin insert into korva.clausula_in (chave, numero) values (7, 3); "
                     "insert into korva.clausula_in (chave, numero) values (7, 1/0); end;")
                  .rfind("ERROR: ORA-01476", 0),
              0u);
    EXPECT_EQ(Tsv(s, "select count(*) n from korva.clausula_in where chave = 7"), "N\n2\n");
    EXPECT_EQ(Tsv(s, "delete korva.clausula_in where chave = 7"), "");
    EXPECT_EQ(Tsv(s, "select count(*) n from korva.clausula_in where chave = 7"), "N\n0\n");
    // Empty text bound to a parameter is NULL.
    EXPECT_EQ(Tsv(s, "select nvl(:t, 'nulo') t from dual", {{"T", Variant::FromString("")}}), "T\nnulo\n");
    // A NULL bound where nothing tells its type.
    const db::ParamValues nulls{{"Z", Variant()}, {"N", Variant::FromDouble(2)}};
    EXPECT_EQ(Tsv(s, "select :z a, nvl(:z, 0) + 1 b, decode(:z, null, 'nulo', 'outro') c, "
                     "case when :z is null then 1 else 0 end d, :z || 'x' e, greatest(:n, :z) f from dual",
                  nulls),
              "A\tB\tC\tD\tE\tF\n\t1\tnulo\t1\tx\t\n");
    EXPECT_EQ(Tsv(s, "select count(*) n from korva.clausula_in where numero = :z or data = :z or caracter = :z", nulls), "N\n0\n");
}

} // namespace
