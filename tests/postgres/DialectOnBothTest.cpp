// The dialect's rules, the stored routines and the session's own state give
// the same results on both servers.
#include "BothServers.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"

#include <cmath>

namespace korva::pgtest {

namespace {

// One row of the case table below. Error cases use the same three fields as result cases, because
// Tsv gives a server's error back as text instead of letting it out of the call.
struct DialectCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    const char* sql;
    // A NULL shows as an empty field, so "G\tL\n\t2\n" is a row with NULL in G and 2 in L. Result
    // rows end in a newline; an expected error is the bare "ERROR: ORA-..." line without one.
    const char* expected; // TSV with the header
};

// Holds no state of its own: the sessions are opened inside the test body, so a case cannot
// inherit settings or package values from the one before.
class DialectOnBoth : public ::testing::TestWithParam<DialectCase> {};

// Both results are held against the same literal rather than against each other, so a mistake the
// two servers share still fails. EXPECT instead of ASSERT lets one run report both servers.
TEST_P(DialectOnBoth, SameResultOnBothServers)
{
    BothServers& s = Servers();
    // Login without an argument asks for the suite's national-language settings. Cases such as
    // NumberAsText depend on them: 1234.5 reads "1234,5" because the session's decimal mark is a
    // comma.
    auto embedded = s.embedded.Login();
    auto postgres = s.postgres.Login();
    const std::string onEmbedded = Tsv(*embedded, GetParam().sql);
    const std::string onPostgres = Tsv(*postgres, GetParam().sql);
    EXPECT_EQ(onEmbedded, GetParam().expected);
    EXPECT_EQ(onPostgres, GetParam().expected);
}

// Some results need working out. 2.675 rounds to 2.68 and -2.5 to -3: decimal arithmetic, halves
// away from zero. 59.6 seconds past midnight rounds to 00:01:00. 12345 in '999' gives four marks,
// three digits and the sign position. rpad('x', 2001, 'ç') has 1 + 1999 * 2 = 3999 bytes; one more
// 'ç' would pass 4000, so the length is 2000. lpad('x', 4500, 'ab') puts 3999 characters before
// the x, an odd number, so the padding stops on an 'a' and the text ends in "bax".
INSTANTIATE_TEST_SUITE_P(
    Rules, DialectOnBoth,
    ::testing::Values(
        DialectCase{"EmptyTextIsNull", "select nvl('', 'nulo') a, decode('', null, 1, 0) b from dual", "A\tB\nnulo\t1\n"},
        DialectCase{"ConcatIgnoresNull", "select 'a' || null || 'b' c, null || null d from dual", "C\tD\nab\t\n"},
        DialectCase{"DecodeNullEqualsNull", "select decode(null, 1, 'um', null, 'nulo', 'outro') d from dual", "D\nnulo\n"},
        DialectCase{"SignPositionOfTwoDigits", "select to_char(1, '00') a, to_char(-1, '00') b from dual", "A\tB\n 01\t-01\n"},
        DialectCase{"DateFormats", "select to_char(to_date('05/03/2026 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24.MI.SS') d from dual",
                    "D\n2026-03-05 14.07.09\n"},
        DialectCase{"SessionDateFormat", "select to_char(to_date('05/03/2026')) d from dual", "D\n05/03/2026 00:00:00\n"},
        DialectCase{"TruncOfDate", "select trunc(to_date('05/03/2026 14:07', 'DD/MM/YYYY HH24:MI')) d from dual", "D\n2026-03-05 00:00:00\n"},
        DialectCase{"DecimalArithmetic", "select 1/2 a, 5903289.85 - 5833627.67 b, round(2.675, 2) c, round(-2.5) d from dual",
                    "A\tB\tC\tD\n0.5\t69662.18\t2.68\t-3\n"},
        DialectCase{"DateArithmetic", "select to_date('05/03/2026') + 1.5 a, to_date('05/03/2026') - to_date('01/03/2026') b from dual",
                    "A\tB\n2026-03-06 12:00:00\t4\n"},
        DialectCase{"UnquotedNamesUpperQuotedKept", "select 1 valor, 2 \"Misto\" from dual", "VALOR\tMisto\n1\t2\n"},
        DialectCase{"LikeIsCaseSensitive", "select count(*) n from dual where 'Abc' like 'a%'", "N\n0\n"},
        DialectCase{"LikeWithoutEscape", "select count(*) n from dual where 'a\\b' like 'a\\b'", "N\n1\n"},
        DialectCase{"NullsSortLast",
                    "select v from (select 2 v from dual union all select null from dual union all select 1 from dual) order by v",
                    "V\n1\n2\n\n"},
        DialectCase{"NullsFirstDescending",
                    "select v from (select 2 v from dual union all select null from dual union all select 1 from dual) order by v desc",
                    "V\n\n2\n1\n"},
        DialectCase{"GreatestWithNull", "select greatest(1, null, 3) g, least(4, 2) l from dual", "G\tL\n\t2\n"},
        DialectCase{"Substr", "select substr('abcdef', -2) a, substr('abcdef', 0, 2) b, substr('abc', 5) c from dual", "A\tB\tC\nef\tab\t\n"},
        DialectCase{"Texts", "select upper('ação') u, lower('ÇÃO') l, length('ação') n, instr('banana', 'an', 1, 2) i from dual",
                    "U\tL\tN\tI\nAÇÃO\tção\t4\t4\n"},
        DialectCase{"Padding", "select lpad('7', 3, '0') a, rpad('ab', 4, '*') b, replace('banana', 'an') c from dual",
                    "A\tB\tC\n007\tab**\tba\n"},
        DialectCase{"NumberAsText", "select to_char(1234.5) a, to_number('12,5') + 1 b from dual", "A\tB\n1234,5\t13.5\n"},
        DialectCase{"PackageCall", "select korva.pkg_korva.get_empresa e from dual", "E\n1\n"},
        DialectCase{"DateReadLeniently",
                    "select to_date('5-3-24', 'DD/MM/YYYY') a, to_date('05.03.2024 7', 'DD/MM/YYYY HH24:MI') b, "
                    "to_date('29/feb/2024', 'DD/MON/YYYY') c, to_date(' 05/03/2024 ', 'DD/MM/YYYY') d from dual",
                    "A\tB\tC\tD\n2024-03-05 00:00:00\t2024-03-05 07:00:00\t2024-02-29 00:00:00\t2024-03-05 00:00:00\n"},
        DialectCase{"DayOutsideTheMonth", "select to_date('29/02/2023', 'DD/MM/YYYY') d from dual",
                    "ERROR: ORA-01847: day of month must be between 1 and last day of month"},
        DialectCase{"DayOutsideAnyMonth", "select to_date('32/01/2024', 'DD/MM/YYYY') d from dual",
                    "ERROR: ORA-01847: day of month must be between 1 and last day of month"},
        DialectCase{"MonthOutOfRange", "select to_date('05/13/2024', 'DD/MM/YYYY') d from dual", "ERROR: ORA-01843: not a valid month"},
        DialectCase{"HourOutOfRange", "select to_date('05/03/2024 24:00', 'DD/MM/YYYY HH24:MI') d from dual",
                    "ERROR: ORA-01850: hour must be between 0 and 23"},
        DialectCase{"TextLongerThanTheFormat", "select to_date('05/03/2024 10', 'DD/MM/YYYY') d from dual",
                    "ERROR: ORA-01830: date format picture ends before converting entire input string"},
        DialectCase{"LetterWhereADigitGoes", "select to_date('xx/03/2024', 'DD/MM/YYYY') d from dual",
                    "ERROR: ORA-01858: a non-numeric character was found where a numeric was expected"},
        DialectCase{"LetterWhereALiteralGoes", "select to_date('05a03/2024', 'DD/MM/YYYY') d from dual",
                    "ERROR: ORA-01861: literal does not match format string"},
        DialectCase{"UnknownDateElement", "select to_date('05/03/2024', 'DD/QQ/YYYY') d from dual",
                    "ERROR: ORA-01821: date format not recognized"},
        DialectCase{"DateTextElements",
                    "select to_char(to_date('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'dd \"de\" Mon RR, HH:mi AM') a, "
                    "to_char(to_date('05/03/2024', 'DD/MM/YYYY'), 'MON mon YYYY') b, "
                    "to_char(to_date('05/03/2024', 'DD/MM/YYYY') + 59.6 / 86400, 'HH24:MI:SS') c from dual",
                    "A\tB\tC\n05 de Mar 24, 02:07 PM\tMAR mar 2024\t00:01:00\n"},
        DialectCase{"UnknownDateTextElement", "select to_char(sysdate, 'DD/QQ') x from dual", "ERROR: ORA-01821: date format not recognized"},
        DialectCase{"NumberFormats",
                    "select to_char(1234.5, '9G999D99') a, to_char(1234.5, 'FM9G999D99') b, to_char(-0.5, '990D0') c, "
                    "to_char(0.5, '9D9') d, to_char(0, '999') e from dual",
                    "A\tB\tC\tD\tE\n 1.234,50\t1.234,5\t  -0,5\t  ,5\t   0\n"},
        DialectCase{"NumberFormatsLiteralMarks",
                    "select to_char(7, 'FM000') a, to_char(2.675, '0.00') b, to_char(1234.5, '9,999.9') c, to_char(-1234.56, 'FM9G999G990D9') d, "
                    "to_char(5, 'FM9.99') e from dual",
                    "A\tB\tC\tD\tE\n007\t 2.68\t 1,234.5\t-1.234,6\t5.\n"},
        DialectCase{"NumberTooWideForItsFormat", "select to_char(12345, '999') a, to_char(-12, '99') b from dual",
                    "A\tB\n####\t-12\n"},
        DialectCase{"UnknownNumberElement", "select to_char(1, 'L99') x from dual", "ERROR: ORA-01481: invalid number format model"},
        DialectCase{"DivisionByZero", "select 1/0 x from dual", "ERROR: ORA-01476: divisor is equal to zero"},
        DialectCase{"InvalidNumber", "select to_number('x1') x from dual", "ERROR: ORA-01722: invalid number"},
        DialectCase{"NumberBeyondADouble", "select to_number('1e400') x from dual", "ERROR: ORA-01722: invalid number"},
        DialectCase{"NumberTooSmallForADouble", "select to_number('-1e-400') x from dual", "ERROR: ORA-01722: invalid number"},
        DialectCase{"LargeButDoubleNumber", "select to_number('1e125') / 1e124 x, to_number('0e400') z from dual",
                    "X\tZ\n10\t0\n"},
        // The dialect's texts end at 4000 bytes: a pad gives what fits (a
        // two-byte character is not cut), a concatenation beyond fails.
        DialectCase{"PadStopsAt4000Bytes",
                    "select length(lpad('x', 5000, 'ab')) a, length(rpad('x', 4001)) b, length(rpad('ç', 3000, 'ç')) c, "
                    "length(rpad('x', 2001, 'ç')) d, substr(lpad('x', 4500, 'ab'), -3) e, length(lpad(rpad('x', 3999), 9999, 'y')) f from dual",
                    "A\tB\tC\tD\tE\tF\n4000\t4000\t2000\t2000\tbax\t4000\n"},
        DialectCase{"ConcatUpTo4000Bytes", "select length(rpad('a', 2000) || rpad('b', 2000)) n from dual", "N\n4000\n"},
        DialectCase{"ConcatBeyond4000Bytes", "select rpad('a', 2000) || rpad('b', 2000) || 'c' t from dual",
                    "ERROR: ORA-01489: result of string concatenation is too long"},
        DialectCase{"MissingTable", "select * from korva.nao_existe", "ERROR: ORA-00942: table or view does not exist (line 1, column 15)"},
        DialectCase{"AdministrationHidden", "select * from korva.usuario", "ERROR: ORA-00942: table or view does not exist (line 1, column 15)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs one sequence of statements on each server through the common session interface. The steps
// build on each other: the counts further down are right only if the earlier inserts, the undone
// block and the deletes did what they should.
TEST(StatementsOnBoth, DeleteWithoutFromAndBlocksAsOneUnit)
{
    BothServers& s = Servers();
    auto embedded = s.embedded.Login();
    auto postgres = s.postgres.Login();
    // The casts give the braced list a single element type whatever Login returns. The pointers
    // only borrow; the two variables above keep the sessions open for the whole loop.
    for (db::DriverSession* session : {static_cast<db::DriverSession*>(embedded.get()), static_cast<db::DriverSession*>(postgres.get())}) {
        // The assertions are the same for both passes, so a failure would not tell which server it
        // came from without this.
        SCOPED_TRACE(session == embedded.get() ? "embedded" : "postgres");
        // Removes any rows of key 7 so that the exact counts below hold. The result is not checked
        // here; the same statement is checked at the end of the pass.
        Tsv(*session, "delete korva.clausula_in where chave = 7");
        // A parameter is named without its colon and in capitals, "N" for :n. A block yields no
        // result set, so success is the empty text, not a header.
        EXPECT_EQ(Tsv(*session, "begin insert into korva.clausula_in (chave, numero) values (7, 1); "
                                "insert into korva.clausula_in (chave, numero) values (7, :n); end;",
                      {{"N", Variant::FromDouble(2)}}),
                  "");
        // Two rows: the one with the literal 1 and the one with the bound 2, so the parameter
        // reached the second statement of the block.
        EXPECT_EQ(Tsv(*session, "select count(*) n from korva.clausula_in where chave = 7"), "N\n2\n");
        // The second step fails: the first is undone with it.
        EXPECT_EQ(Tsv(*session, "begin insert into korva.clausula_in (chave, numero) values (7, 3); "
                                "insert into korva.clausula_in (chave, numero) values (7, 1/0); end;")
                      .rfind("ERROR: ORA-01476", 0),
                  0u);
        // Still 2, not 3 and not 0: the row with numero 3 went with the failed block, while the
        // rows of the earlier block stayed. The undo reaches back to the start of the failing
        // block and no further.
        EXPECT_EQ(Tsv(*session, "select count(*) n from korva.clausula_in where chave = 7"), "N\n2\n");
        EXPECT_EQ(Tsv(*session, "delete korva.clausula_in where chave = 7"), "");
        EXPECT_EQ(Tsv(*session, "select count(*) n from korva.clausula_in where chave = 7"), "N\n0\n");
        // Empty text bound to a parameter is NULL.
        EXPECT_EQ(Tsv(*session, "select nvl(:t, 'nulo') t from dual", {{"T", Variant::FromString("")}}), "T\nnulo\n");
        // A NULL bound where nothing tells its type.
        const db::ParamValues nulls{{"Z", Variant()}, {"N", Variant::FromDouble(2)}};
        // With :z NULL and :n 2, the fields are: a NULL; b 0 + 1 = 1; c the NULL branch of decode;
        // d 1; e 'x', since concatenation skips NULL; f NULL, since one NULL argument makes
        // greatest NULL. The final tab before the newline is that empty last field.
        EXPECT_EQ(Tsv(*session, "select :z a, nvl(:z, 0) + 1 b, decode(:z, null, 'nulo', 'outro') c, "
                                "case when :z is null then 1 else 0 end d, :z || 'x' e, greatest(:n, :z) f from dual",
                      nulls),
                  "A\tB\tC\tD\tE\tF\n\t1\tnulo\t1\tx\t\n");
        // The same untyped NULL is compared with three columns. A comparison with NULL is not
        // true, so no row counts; what matters is getting a count instead of an error. The set
        // also carries N, which this statement does not name, so a spare parameter has to be
        // accepted.
        EXPECT_EQ(Tsv(*session, "select count(*) n from korva.clausula_in where numero = :z or data = :z or caracter = :z", nulls), "N\n0\n");
    }
}

// Here the embedded server's answer is the expected value, since the figures come from stored data
// and not from literals. The :d parameter is 20.5 days before the suite's date, so the routines
// are asked for a value in the past.
TEST(RoutinesOnBoth, SameValuesForEveryTitleAndAccount)
{
    BothServers& s = Servers();
    auto embedded = s.embedded.Login();
    auto postgres = s.postgres.Login();
    const db::ParamValues at{{"D", Variant::FromDate(TDateTime(s.today - 20.5))}};
    // The demo user's companies: PostgreSQL shows a login no other company's
    // titles, accounts or warehouses, the embedded server leaves that to the module.
    for (const char* sql : {
             "select sequencial_titulo_receber s, korva_fin.pkg_titulo_receber.valor_atualizado(sequencial_titulo_receber, :d) v "
             "from korva_fin.titulo_receber where codigo_empresa in (1, 2, 4, 5) order by 1",
             "select sequencial_titulo_pagar s, korva_fin.pkg_titulo_pagar.valor_aberto(sequencial_titulo_pagar, :d) v "
             "from korva_fin.titulo_pagar where codigo_empresa in (1, 2, 4, 5) order by 1",
             "select sequencial_conta_corrente s, korva_fin.saldo_anterior(sequencial_conta_corrente, :d) v "
             "from korva_fin.conta_corrente where codigo_empresa in (1, 2, 4, 5) order by 1",
             "select e.codigo_material m, a.codigo_almoxarifado a, korva_mat.estoque_atual_almoxarifado(e.codigo_material, a.codigo_almoxarifado, :d) q, "
             "korva_mat.custo_medio(e.codigo_material, :d, a.codigo_empresa) c "
             "from korva_mat.estoque e join korva_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado "
             "where a.codigo_empresa in (1, 2, 4, 5) order by 1, 2",
             "select korva_fin.saldo_anterior(-1, :d) missing, korva.permissao_empresa(1) p1, korva.permissao_empresa(3) p3, "
             "korva.pkg_erro.mensagem_erro('ORA-20001: Falhou aqui') m from dual"}) {
        // Names the query in a failure, as the loop runs several through the same assertions.
        SCOPED_TRACE(sql);
        const std::string onEmbedded = Tsv(*embedded, sql, at);
        // Without this, two empty results would be equal and the comparison would pass without
        // having called a routine. A header and one row make two newlines.
        EXPECT_GE(std::count(onEmbedded.begin(), onEmbedded.end(), '\n'), 2) << onEmbedded; // a row beside the header
        // rfind from position 0 matches only at the start of the text, so this rejects an error
        // line but not a value that contains the word. An identical error on both servers would
        // otherwise count as agreement.
        EXPECT_EQ(onEmbedded.rfind("ERROR", 0), std::string::npos) << onEmbedded;
        // Compared as whole text, so row order matters; the queries that return several rows are
        // ordered by their keys for this reason.
        EXPECT_EQ(Tsv(*postgres, sql, at), onEmbedded);
    }
}

// Two sessions are open at once under the same login. The first changes its company and adds a
// row, and each reading is then taken from both, so state shared between connections would show in
// the second.
TEST(SessionsOnPostgres, EachConnectionSeesItsOwnState)
{
    BothServers& s = Servers();
    auto one = s.postgres.Login();
    // The false leaves out the suite's national-language settings, which the decimal mark checks
    // at the end rely on.
    auto two = s.postgres.Login(false);
    // Company 2 differs from the 1 a new session starts with; setting 1 would prove nothing.
    Tsv(*one, "begin korva.pkg_korva.set_empresa(2); end;");
    // The counts below have no where clause, so they also need the table to look empty to a new
    // session.
    Tsv(*one, "insert into korva.clausula_in (chave, numero) values (1, 42)");
    EXPECT_EQ(Tsv(*one, "select korva.pkg_korva.get_empresa e from dual"), "E\n2\n");
    // Read after the first session's change, and still the starting value.
    EXPECT_EQ(Tsv(*two, "select korva.pkg_korva.get_empresa e from dual"), "E\n1\n");
    EXPECT_EQ(Tsv(*one, "select count(*) n from korva.clausula_in"), "N\n1\n");
    EXPECT_EQ(Tsv(*two, "select count(*) n from korva.clausula_in"), "N\n0\n");
    // National-language settings too: only the first asked for the suite's.
    EXPECT_EQ(Tsv(*one, "select to_char(0.5) t from dual"), "T\n0,5\n");
    // Without those settings the decimal mark is a point.
    EXPECT_EQ(Tsv(*two, "select to_char(0.5) t from dual"), "T\n0.5\n");
    // The user name is reported in capitals.
    EXPECT_EQ(Tsv(*one, "select user u from dual"), "U\nDEMO\n");
}

// Covers a handle's whole life: attached while the host's session is open, refused when it belongs
// to no session, and refused once the session is closed.
TEST(SessionsOnPostgres, AttachTakesALiveSessionAndRefusesAnyOtherHandle)
{
    BothServers& s = Servers();
    auto host = s.postgres.Login();
    // A marker: a new session answers 1, so reading 5 through the module's query shows that it
    // runs on this very session and not on a new connection.
    Tsv(*host, "begin korva.pkg_korva.set_empresa(5); end;");
    {
        // The inner block ends this Database before another of the same name is made below. The
        // query is declared after it and so is destroyed first.
        db::Database module("Data_Base_Pg");
        // Has to come before the query opens: the query knows its database by name alone and uses
        // the session that database holds.
        module.AttachHandle(host->Handle());
        EXPECT_TRUE(module.Attached());
        db::Query q("Data_Base_Pg");
        q.SetSQL({"select korva.pkg_korva.get_empresa e from dual"});
        q.Open();
        EXPECT_EQ(q.FieldByName("E").AsFloat(), 5.0);
    }
    // The view is gone; the host's session is not.
    EXPECT_EQ(Tsv(*host, "select 1 x from dual"), "X\n1\n");

    // One object serves all the refusals, so each attempt also shows that the previous one left it
    // fit for another try.
    db::Database module("Data_Base_Pg");
    // A readable address that is not a session, so the refusal cannot depend on the memory being
    // out of reach.
    int onStack = 0;
    for (const std::uintptr_t foreign : {std::uintptr_t{0}, std::uintptr_t{123456}, reinterpret_cast<std::uintptr_t>(&onStack)}) {
        try {
            // Has to throw. If it returns, the next line records a failure and the loop goes on to
            // the other values.
            module.AttachHandle(foreign);
            ADD_FAILURE() << "handle " << foreign << " attached";
        } catch (const EDatabaseError& e) {
            // Only the error code at the start is compared, which leaves the rest of the message
            // free to change.
            EXPECT_EQ(e.Message().rfind("ORA-01012", 0), 0u) << e.Message();
        }
        // A refused handle must not leave the database half connected.
        EXPECT_FALSE(module.Connected());
    }
    // A handle the host closed is refused too.
    const std::uintptr_t closed = host->Handle();
    // The handle is copied first because the session is gone after this. The number then once
    // named a real session, unlike the made-up values above.
    host.reset();
    EXPECT_THROW(module.AttachHandle(closed), EDatabaseError);
}

// Goes the way an application does, through Database and Query, instead of the suite's Login. The
// password is then changed to see how a failed logon is reported.
TEST(SessionsOnPostgres, ConnectionChoosesTheDriverByItsLocation)
{
    BothServers& s = Servers();
    // Comes before the first connection, since a database can only choose among drivers already
    // registered.
    server::RegisterServerDrivers();
    db::Database database("Data_Base_Pg");
    database.Params().Add("SERVER NAME=" + s.postgres.Location());
    database.Params().Add("USER NAME=demo");
    database.Params().Add("PASSWORD=" + s.postgres.Password());
    db::Query role("Data_Base_Pg");
    // No Open comes before this: running the first statement makes the database connect. A role
    // belongs to a session, so it is set through the same database the next query uses.
    role.SetSQLText("SET ROLE KORVA_USER IDENTIFIED BY " + s.postgres.RolePassword());
    role.ExecSQL();
    db::Query q("Data_Base_Pg");
    // count(*) without grouping gives exactly one row, so both fields can be read right after
    // Open.
    q.SetSQL({"select user u, count(*) n from korva_fin.banco"});
    q.Open();
    EXPECT_EQ(q.FieldByName("U").AsString(), "DEMO");
    EXPECT_GT(q.FieldByName("N").AsFloat(), 0.0);
    q.Close();
    // The new password is used only at a logon, so the connection has to be closed before Open can
    // try it.
    database.Close();
    // Replaces the entry added above; a second Add would leave two PASSWORD lines.
    database.Params().SetValue("PASSWORD", "errada");
    try {
        database.Open();
        ADD_FAILURE() << "wrong password accepted";
    } catch (const EDatabaseError& e) {
        // The whole message is compared, so extra text from the server would fail as well.
        EXPECT_EQ(e.Message(), "ORA-01017: invalid username/password; logon denied");
        // States the rule on its own: the password that was tried must not turn up in the error.
        EXPECT_EQ(e.Message().find("errada"), std::string::npos);
    }
}

// Three outcomes are told apart: the right password gives empty text, a wrong one ORA-01979, and
// an unknown role ORA-01919 whatever password comes with it.
TEST(SessionsOnPostgres, RolePasswordCheckedAgainstTheStoredHash)
{
    BothServers& s = Servers();
    auto session = s.postgres.Login();
    EXPECT_EQ(Tsv(*session, "SET ROLE KORVA_USER IDENTIFIED BY " + s.postgres.RolePassword()), "");
    EXPECT_EQ(Tsv(*session, "SET ROLE KORVA_USER IDENTIFIED BY ERRADA"),
              "ERROR: ORA-01979: missing or invalid password for role 'KORVA_USER'");
    EXPECT_EQ(Tsv(*session, "SET ROLE OUTRO IDENTIFIED BY X"), "ERROR: ORA-01919: role 'OUTRO' does not exist");
}

// Settings of the server: run last in this program, each undone at its end.
TEST(SettingsOnPostgres, ClockOffsetAndFaults)
{
    BothServers& s = Servers();
    const std::string& location = s.postgres.Location();
    // Opened before any setting changes, so the settings have to take effect in sessions already
    // running.
    auto session = s.postgres.Login();
    // The offset is in seconds: -7200 / 3600 = -2 hours, the value expected below.
    server::pg::SetPostgresSetting(location, server::setting::kClockOffset, "-7200");
    // Dates subtract to days, so 24 turns the difference into hours. Rounding absorbs the moment
    // between Now() and the server's reading, for example -1.9997 to -2.
    const std::string text = Tsv(*session, "select round((sysdate - :agora) * 24) h from dual",
                                 {{"AGORA", Variant::FromDate(Now())}});
    // Put back before the result is checked, as the setting belongs to the server and other
    // sessions would see the shifted clock too.
    server::pg::SetPostgresSetting(location, server::setting::kClockOffset, "");
    EXPECT_EQ(text, "H\n-2\n");

    // A fault takes two settings, the routine's full name and the error it should raise.
    server::pg::SetPostgresSetting(location, server::setting::kFaultRoutine, "korva_fin.pkg_titulo_pagar.valor_aberto");
    server::pg::SetPostgresSetting(location, server::setting::kFaultText, "ORA-20123: Falha de teste");
    const std::string failed = Tsv(*session, "select korva_fin.pkg_titulo_pagar.valor_aberto(1, sysdate) v from dual");
    // Called while the fault is on, to show that it hits the named routine and no other. The
    // result is kept for the last check of this test.
    const std::string other = Tsv(*session, "select korva_fin.saldo_anterior(1, sysdate) v from dual");
    server::pg::SetPostgresSetting(location, server::setting::kFaultRoutine, "");
    server::pg::SetPostgresSetting(location, server::setting::kFaultText, "");
    EXPECT_EQ(failed, "ERROR: ORA-20123: Falha de teste");
    // The amount is not known here, so only the header is checked; an error line would not begin
    // with it.
    EXPECT_EQ(other.rfind("V\n", 0), 0u) << other;

    // The session's own one-time fault: the next call fails, the one after runs.
    session->FailNextCall("korva_fin.saldo_anterior", "ORA-20999: CTB_ONLINE: teste");
    // Uses up the one-time fault.
    EXPECT_EQ(Tsv(*session, "select korva_fin.saldo_anterior(1, sysdate) v from dual"), "ERROR: ORA-20999: CTB_ONLINE: teste");
    // The same call now has to give what it gave before the fault, not merely succeed.
    EXPECT_EQ(Tsv(*session, "select korva_fin.saldo_anterior(1, sysdate) v from dual"), other);
}

} // namespace

} // namespace korva::pgtest

namespace korva::pgtest {

namespace {

// Runs the command-line program as a separate process against the same server and judges it by
// exit status and printed text.
TEST(ToolOnPostgres, RunsStatementsAndRefusesWhatOnlyTheEmbeddedServerHas)
{
    BothServers& s = Servers();
    const ProgramOutput sql = RunProgram("korva-server", {"sql", s.postgres.Location(), "select count(*) n from korva.dual"});
    EXPECT_EQ(sql.status, 0) << sql.out;
    // The program prints results in the same layout as Tsv: header, then rows, each ended by a
    // newline.
    EXPECT_EQ(sql.out, "N\n1\n");
    // A fault is written as a name, a bar and the error text. These name everything at once, a
    // table, and a routine that does not exist; the PostgreSQL settings take the name of one
    // existing routine.
    for (const char* fault : {"*|ORA-20001: tudo", "korva_fin.titulo_receber|ORA-20001: tabela", "korva.nao_existe|ORA-20001: x"}) {
        const ProgramOutput set = RunProgram("korva-server", {"set", s.postgres.Location(), "fault", fault});
        // The loop goes on after a failure, so the message names the fault that was wrongly taken.
        EXPECT_EQ(set.status, 1) << fault << ": " << set.out;
    }
    // The server was set up before the tests ran, so a second init must stop with an error rather
    // than build over it.
    const ProgramOutput again = RunProgram("korva-server", {"init", s.postgres.Location()});
    EXPECT_EQ(again.status, 1) << again.out;
    // The status alone could mean some other failure, such as a lost connection; the code ties it
    // to objects that already exist.
    EXPECT_NE(again.out.find("ORA-00955"), std::string::npos) << again.out;
}

} // namespace

} // namespace korva::pgtest
