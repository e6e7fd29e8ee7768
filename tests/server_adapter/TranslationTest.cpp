/*
 * Feeds SQL statements to Translate with one shared catalog and checks what comes back: the kind,
 * the SQL text, the result columns, the bind names, the steps of a block, or the error message. No
 * database runs the output, so the tests pin text and not query results. Most tests are tables of
 * cases walked by a loop, and a new case is usually one more row. A call without a target gives
 * SQLite text; PostgreSQL has to be asked for.
 */
#include "server/Adapter.h"
#include "tests/server_adapter/Statements.h"
#include "tests/server_adapter/TestCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korva::server {
namespace {

using Kind = Translation::Kind;

// The catalog is built on the first call and lives until the program ends, so the reference stays
// good in each test. Being const, it cannot carry changes from one test to the next.
const test::TestCatalog& Cat()
{
    static const test::TestCatalog catalog;
    return catalog;
}

// One statement with what its translation must show. The kind, the column names and the bind names
// are compared in full and in order, while the SQL text is checked by pieces, so a case need not
// spell out the whole output.
struct Case {
    std::string statement;
    Kind kind;
    std::vector<std::string> columns;      // Query: names as reported
    // Bind names are expected in upper case without the colon, once each, in order of first
    // appearance: :V followed by :v gives just V.
    std::vector<std::string> params;
    std::vector<std::string> contains;     // pieces the SQLite text must hold
    // The default lets rows without forbidden pieces leave this field out.
    std::vector<std::string> absent = {};  // pieces it must not hold
};

// Collects the accepted statements: a fixed list first, then the search dialog's conditions
// combined with the warehouse statement. The list is built by value on each call.
std::vector<Case> MustTranslate()
{
    using test::SearchWrapped;
    using test::WarehouseStatement;
    // The rows pin Oracle behavior that SQLite lacks by itself. An ascending sort gets NULLS LAST
    // and a descending one NULLS FIRST, because Oracle ranks nulls highest. An empty string
    // literal becomes NULL. Division goes through korva_mul, since 7/2 on integers is 3 in SQLite
    // but 3.5 in Oracle. A bind compared with or stored in a number column is wrapped in
    // korva_to_number, one for a date column in korva_to_date, and one for a text column stays
    // bare.
    std::vector<Case> cases = {
        {"select * from korva.korva_session where name like '*BDE*%' order by n_value", Kind::Query,
         {"NAME", "C_VALUE", "N_VALUE"}, {},
         {"\"temp\".\"korva_session\"", "LIKE '*BDE*%'", "ASC NULLS LAST"}},
        {"delete korva.korva_session where name like '*BDE*%'", Kind::Dml, {}, {},
         {"DELETE FROM \"temp\".\"korva_session\"", "LIKE '*BDE*%'"}},
        {"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa", Kind::Query, {"NOME"},
         {"EMPRESA"}, {"\"korva_fis\".\"empresa\"", "= korva_to_number(:EMPRESA)", "AS \"NOME\""}},
        {"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA", Kind::Query,
         {"LOGOTIPO"}, {}, {"= korva__pkg_korva__get_empresa()"}},
        {"select user \"USER\" from dual", Kind::Query, {"USER"}, {}, {"korva_user() AS \"USER\"", "\"korva\".\"dual\""}},
        {"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual", Kind::Query, {"EMPRESA"}, {},
         {"korva__pkg_korva__get_empresa() AS \"EMPRESA\""}},
        {"SELECT SYSDATE \"Data\" FROM DUAL", Kind::Query, {"Data"}, {}, {"korva_sysdate() AS \"Data\""}},
        {"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", Kind::Dml, {}, {"CHAVE"},
         {"DELETE FROM \"temp\".\"clausula_in\"", "= korva_to_number(:CHAVE)"}},
        {"INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )", Kind::Dml, {},
         {"CHAVE", "DADOS"},
         {"INSERT INTO \"temp\".\"clausula_in\" (\"CHAVE\", \"NUMERO\")", "korva_to_number(:DADOS)"}},
        {"INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA ) \nVALUES ( :CHAVE , :DADOS )", Kind::Dml, {},
         {"CHAVE", "DADOS"}, {"(\"CHAVE\", \"DATA\")", "korva_to_date(:DADOS)"}},
        {"INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )", Kind::Dml, {},
         {"CHAVE", "DADOS"}, {"(\"CHAVE\", \"CARACTER\")", ", :DADOS)"}},
        {test::EmpresaQuery(false), Kind::Query, {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "DESCRICAO"}, {},
         {"korva_concat('(', korva_num_text(\"EMPRESA\".\"CODIGO_EMPRESA\", '00'), ') ', \"EMPRESA\".\"RAZAO_SOCIAL\")",
          "korva__permissao_empresa(\"EMPRESA\".\"CODIGO_EMPRESA\") = 1", "ORDER BY \"TMP\".\"CODIGO_EMPRESA\" ASC NULLS LAST"}},
        {test::EmpresaQuery(true), Kind::Query, {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "DESCRICAO"}, {},
         {" UNION ALL SELECT 0 AS \"CODIGO_EMPRESA\", ' <Todas>' AS \"RAZAO_SOCIAL\""}},
        {"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual", Kind::Query, {"MENSAGEM"}, {"1"},
         {"korva__pkg_erro__mensagem_erro(:1) AS \"MENSAGEM\""}},
        {"select i.*, substr(i.descricao_erro, 1, 250) descricao from korva_fis.inconsistencia_contabilizacao i "
         "order by i.data, i.especie",
         Kind::Query,
         {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"}, {},
         {"korva_substr(\"I\".\"DESCRICAO_ERRO\", 1, 250)", "\"I\".\"DATA\" ASC NULLS LAST, \"I\".\"ESPECIE\" ASC NULLS LAST"}},
        {test::kInventoryReport, Kind::Query,
         {"DESCRICAO", "ORDEM", "DESCRICAO_CONTA", "CONTA", "VALOR", "TOTAL_GERAL_ATIVO", "TOTAL_ATIVO"},
         {"TOTAL_ATIVO_RECEBER", "DATA_FINAL", "CODIGO_EMPRESA", "DATA_BASE", "DATA_INICIAL"},
         {"sum(\"X\".\"VALOR\") OVER ()", "korva_round(ifnull(korva_mul('**', korva_mat__custo_medio(\"M\".\"CODIGO_MATERIAL\", korva_to_date(:DATA_FINAL)",
          "CASE WHEN ifnull(:CODIGO_EMPRESA, 0) IS 0 THEN \"AL\".\"CODIGO_EMPRESA\" ELSE :CODIGO_EMPRESA END",
          "IN (SELECT \"C\".\"NUMERO\" AS \"NUMERO\" FROM \"temp\".\"clausula_in\" AS \"C\"",
          "LEFT JOIN \"korva_ger\".\"grupo_empenho\" AS \"GE\" ON", "BETWEEN korva_to_date(:DATA_INICIAL) AND korva_to_date(:DATA_FINAL)",
          "(\"T\".\"DATA_BAIXA\" IS NULL) OR (\"T\".\"DATA_BAIXA\" > korva_to_date(:DATA_BASE))", "ifnull(\"GE\".\"TIPO\", 'R') = 'A'",
          "abs(\"T\".\"VALOR_TITULO\")", "GROUP BY CAST(1 AS NUMERIC)", "GROUP BY 'ESTOQUE', CAST(0 AS NUMERIC)",
          "ORDER BY \"ORDEM\" ASC NULLS LAST, \"DESCRICAO\" ASC NULLS LAST, \"DESCRICAO_CONTA\" ASC NULLS LAST"}},
        {"select 7/2 half, -x.n_value neg, x.name || '' || x.n_value txt from korva.korva_session x "
         "order by 1 desc, neg nulls last",
         Kind::Query, {"HALF", "NEG", "TXT"}, {},
         {"korva_mul('*/', 7, 2)", "korva_concat(\"X\".\"NAME\", NULL, korva_num_text(\"X\".\"N_VALUE\"))",
          "ORDER BY 1 DESC NULLS FIRST, \"NEG\" ASC NULLS LAST"}},
        {"select count(*), count(distinct name), nvl2(name, 1, 0) flag, greatest(n_value, 2) g "
         "from korva.korva_session group by name, n_value having count(*) > 1",
         Kind::Query, {"COUNT(*)", "COUNT(DISTINCTNAME)", "FLAG", "G"}, {},
         {"count(*)", "count(DISTINCT \"KORVA_SESSION\".\"NAME\")", "max(\"KORVA_SESSION\".\"N_VALUE\", 2)",
          "HAVING (count(*) > 1)"}},
        {"SELECT a.nome, b.nome FROM korva_fin.agencia a RIGHT JOIN korva_fin.banco b ON a.codigo_banco = b.codigo_banco "
         "CROSS JOIN dual MINUS select 'x', 'y' from dual",
         Kind::Query, {"NOME", "NOME"}, {}, {" RIGHT JOIN ", " CROSS JOIN ", " EXCEPT "}},
        {"update korva.korva_session s set n_value = :V, c_value = 'a' || :v where s.name = :Name", Kind::Dml, {},
         {"V", "NAME"},
         {"UPDATE \"temp\".\"korva_session\" AS \"S\" SET \"N_VALUE\" = korva_to_number(:V), \"C_VALUE\" = korva_concat('a', :V)"}},
        {"insert into korva.clausula_in select 1, codigo_empresa, razao_social, sysdate from korva_fis.empresa",
         Kind::Dml, {}, {}, {"INSERT INTO \"temp\".\"clausula_in\" (\"CHAVE\", \"NUMERO\", \"CARACTER\", \"DATA\") SELECT"}},
        {"select trunc(sysdate) d, trunc(n_value, 2) n, to_char(sysdate, 'DD/MM/YYYY') t, to_char(:x) u, "
         "case when n_value > 0 then 'P' when n_value < 0 then 'N' else '' end s "
         "from korva.korva_session -- trailing comment :notabind\n /* :neither */",
         Kind::Query, {"D", "N", "T", "U", "S"}, {"X"},
         {"korva_trunc_date(korva_sysdate())", "korva_trunc_num(\"KORVA_SESSION\".\"N_VALUE\", 2)",
          "korva_date_text(korva_sysdate(), 'DD/MM/YYYY')", "korva_to_char(:X)", "ELSE NULL END"},
         {"NOTABIND", "NEITHER"}},
    };
    // The search dialog's statements: every operator, both case modes, a quote in the value.
    const std::vector<std::pair<std::string, std::string>> conditions = {
        {"WHERE Upper(\"Código\") LIKE '1%' ", "korva_upper(korva_num_text(\"korva$v1\".\"Código\")) LIKE '1%'"},
        {"WHERE Lower(\"Código\") LIKE '%1' ", "korva_lower(korva_num_text(\"korva$v1\".\"Código\")) LIKE '%1'"},
        {"WHERE Upper(\"Descrição\") LIKE '%CENTRAL%' ", "korva_upper(\"korva$v1\".\"Descrição\") LIKE '%CENTRAL%'"},
        {"WHERE \"Descrição\" LIKE 'Dep%' ", "(\"korva$v1\".\"Descrição\" LIKE 'Dep%')"},
        {"WHERE \"Código\" = '12' ", "(\"korva$v1\".\"Código\" = korva_to_number('12'))"},
        {"WHERE \"Código\" < '12' ", "< korva_to_number('12')"},
        {"WHERE \"Código\" <= '12' ", "<= korva_to_number('12')"},
        {"WHERE \"Código\" > '12' ", "> korva_to_number('12')"},
        {"WHERE \"Código\" >= '12' ", ">= korva_to_number('12')"},
        {"WHERE \"Código\" <> '12' ", "<> korva_to_number('12')"},
        {"WHERE Upper(\"Código\") < '9' ", "(korva_upper(korva_num_text(\"korva$v1\".\"Código\")) < '9')"},
        {"WHERE \"Descrição\" = 'D''Ávila' ", "(\"korva$v1\".\"Descrição\" = 'D''Ávila')"},
        {"WHERE \"Descrição\" = '' ", "(\"korva$v1\".\"Descrição\" = NULL)"},
    };
    // Thirteen conditions with and without the company filter make 26 cases. Comparing the number
    // column with '12' converts the literal to a number, but Upper() makes the column text, so '9'
    // stays text there. The difference matters: 12 is below '9' as text and above 9 as a number.
    for (bool company : {false, true}) {
        for (const auto& [condition, expected] : conditions) {
            // The wrapper selects *, so the quoted column names must come through two levels of
            // views unchanged. The expected pieces use "korva$v1", the name given to the wrapper's
            // unnamed view.
            cases.push_back({SearchWrapped(WarehouseStatement(company), condition), Kind::Query,
                             {"Código", "Descrição"}, {}, {expected, "ORDER BY \"Código\" ASC NULLS LAST"}});
        }
    }
    // The loop above looks at the outer condition alone; this case checks that the company filter
    // inside the nested view survives as well.
    cases.push_back({SearchWrapped(WarehouseStatement(true), "WHERE Upper(\"Código\") LIKE '1%' "), Kind::Query,
                     {"Código", "Descrição"}, {}, {"(\"ALMOXARIFADO\".\"CODIGO_EMPRESA\" = 3)"}});
    return cases;
}

// Walks the accepted statements and compares each translation with its case. Most checks are
// EXPECT, so one run can report several differences in the same statement.
TEST(AdapterTranslation, StatementsOfTheModuleTranslate)
{
    for (const Case& c : MustTranslate()) {
        // Adds the statement to any failure message below, which would otherwise not tell which
        // row failed.
        SCOPED_TRACE(c.statement);
        // Declared outside the macro because ASSERT_NO_THROW runs its statement in a scope of its
        // own, and the result is needed afterwards. A throw ends the whole test, so later rows are
        // not tried.
        Translation t;
        ASSERT_NO_THROW(t = Translate(c.statement, Cat()));
        EXPECT_EQ(t.kind, c.kind);
        std::vector<std::string> names;
        // Names are compared with duplicates kept, as in the join that reports NOME twice. An
        // expression without an alias is named by its own text in upper case without blanks, such
        // as COUNT(DISTINCTNAME).
        for (const ColumnDef& col : t.columns)
            names.push_back(col.name);
        EXPECT_EQ(names, c.columns);
        EXPECT_EQ(t.params, c.params);
        // A piece may stand anywhere in the SQL, so this shows that it is present but not where or
        // how often.
        for (const std::string& piece : c.contains)
            EXPECT_NE(t.sql.find(piece), std::string::npos) << "missing: " << piece << "\nin: " << t.sql;
        // The search is case-sensitive. NOTABIND would catch a bind taken from a comment, because
        // binds are written in upper case, but not the comment's own lower-case text.
        for (const std::string& piece : c.absent)
            EXPECT_EQ(t.sql.find(piece), std::string::npos) << "unexpected: " << piece << "\nin: " << t.sql;
    }
}

// Checks that a column's type is found through functions, window sums and subqueries, and not just
// for plain table columns.
TEST(AdapterTranslation, ResultColumnTypesComeFromTheCatalogAndTheExpressions)
{
    const Translation t = Translate(
        "select codigo_empresa, razao_social, logotipo, sysdate d, :p b, nvl(:p, 'x') n, decode(codigo_empresa, 1, sysdate) dd, "
        "sum(codigo_empresa) over (partition by razao_social order by codigo_empresa desc) s, (select max(data) from korva.clausula_in) m "
        "from korva_fis.empresa",
        Cat());
    std::vector<ValueType> types;
    for (const ColumnDef& c : t.columns)
        types.push_back(c.type);
    // The types stand in select order. A bare bind has no known type, yet nvl(:p, 'x') is text
    // because of its second argument, and the decode is a date because of its result value. The
    // subquery takes its type from max(data).
    EXPECT_EQ(types, (std::vector<ValueType>{ValueType::Number, ValueType::Text, ValueType::Blob, ValueType::Date,
                                             ValueType::Unknown, ValueType::Text, ValueType::Date, ValueType::Number,
                                             ValueType::Date}));
    // The null ordering must also be written inside a window's ORDER BY, where a descending sort
    // puts nulls first.
    EXPECT_NE(t.sql.find("OVER (PARTITION BY \"EMPRESA\".\"RAZAO_SOCIAL\" ORDER BY \"EMPRESA\".\"CODIGO_EMPRESA\" DESC NULLS FIRST)"),
              std::string::npos)
        << t.sql;
    // The statement uses :p twice, and the name is still listed once.
    EXPECT_EQ(t.params, std::vector<std::string>{"P"});
}

// The unquoted role name is folded to upper case, while the password must come through unfolded,
// since changing its case would make it a different password.
TEST(AdapterTranslation, SetRoleKeepsThePasswordAsWritten)
{
    const Translation t = Translate("SET ROLE KORVA_USER IDENTIFIED BY ABC123", Cat());
    EXPECT_EQ(t.kind, Kind::SetRole);
    EXPECT_EQ(t.role, "KORVA_USER");
    EXPECT_EQ(t.rolePassword, "ABC123");
    // The quoted password has mixed case, so this half would fail if the translator folded it or
    // kept the quotes. The first statement is written in upper case and cannot show that.
    const Translation lower = Translate("set role korva_user identified by \"aBc\"", Cat());
    EXPECT_EQ(lower.role, "KORVA_USER");
    EXPECT_EQ(lower.rolePassword, "aBc");
}

// Keywords are accepted in either case, and the optional WORK changes nothing.
TEST(AdapterTranslation, CommitAndRollback)
{
    EXPECT_EQ(Translate("COMMIT", Cat()).kind, Kind::Commit);
    EXPECT_EQ(Translate("rollback work", Cat()).kind, Kind::Rollback);
}

// On PostgreSQL an inline view whose routine column the caller filters on is
// kept apart (OFFSET 0), so the routine runs once per row; a view filtered
// on plain columns, or not filtered, stays mergeable; SQLite never gets it.
TEST(AdapterTranslation, PostgresKeepsAFilteredRoutineViewApart)
{
    // The inner view offers one column computed by a routine, valor, and one plain column,
    // codigo_empresa. The cases differ just in which of them the outer filter uses.
    const std::string view = "select t.valor from (select korva_fin.pkg_titulo_receber.valor_atualizado("
                             "tr.sequencial_titulo_receber, sysdate) valor, tr.codigo_empresa from korva_fin.titulo_receber tr) t";
    struct FenceCase {
        std::string statement;
        bool fenced;
    };
    // The second case shows that the routine column counts even inside nvl and next to a plain
    // condition. The last two must stay unfenced, so a translator that fenced every view would
    // fail here.
    for (const FenceCase& c : {FenceCase{view + " where t.valor <> 0", true},
                               FenceCase{view + " where nvl(t.valor, 0) > 0 and t.codigo_empresa = 1", true},
                               FenceCase{view + " where t.codigo_empresa = 1", false}, FenceCase{view, false}}) {
        const Translation pg = Translate(c.statement, Cat(), Target::Postgres);
        // Comparing two bools checks both directions: the fence is there when expected and missing
        // when not.
        EXPECT_EQ(pg.sql.find("OFFSET 0") != std::string::npos, c.fenced) << c.statement << "\n" << pg.sql;
        // The same statement for SQLite must hold no OFFSET of any kind, so the search uses the
        // shorter word.
        EXPECT_EQ(Translate(c.statement, Cat()).sql.find("OFFSET"), std::string::npos) << c.statement;
    }
}

// A chain of one operator reaches every target flat, in groups: neither
// target's parser takes a long chain nested one operation inside the other
// (PostgreSQL refused a date chain of 20,000 terms written so). A date chain
// of one group keeps PostgreSQL's one call per operation; a longer one
// counts its dates in days.
TEST(AdapterTranslation, ChainsOfAnyLengthReachEveryTargetFlat)
{
    // Returns the deepest level of open parentheses: "f(a, (b))" gives 2. It counts characters
    // without knowing about string literals, so the chains below keep parentheses out of theirs.
    auto deepest = [](const std::string& sql) {
        int depth = 0, deepest = 0;
        for (const char c : sql) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            deepest = std::max(deepest, depth);
        }
        return deepest;
    };
    struct ChainCase {
        const char* first; // the chain's first terms
        // Tells the building loop how many terms are already written. The last chain starts with a
        // date minus a date, which is two, and without this count it would come out one term too
        // long.
        int firstTerms;
        const char* separator;
        const char* term;
        // Marks chains of date arithmetic, which PostgreSQL must get in another form once they are
        // longer than one group.
        bool date;
    };
    const ChainCase chains[] = {
        {"1", 1, " + ", "2", false},
        {"1", 1, " - ", "2", false},
        {"1", 1, " * ", "2", false},
        {"1", 1, " / ", "2", false},
        {"'a'", 1, " || ", "'b'", false},
        {"sysdate", 1, " + ", "1", true},
        {"sysdate", 1, " - ", ":dias", true},
        {"sysdate - to_date('01/01/2026', 'DD/MM/YYYY')", 2, " + ", "0.5", true},
    };
    const int group = 64; // the longest run written flat
    for (const ChainCase& c : chains) {
        // Two is the shortest chain, 64 just fills a group, 65 is the first to need a second
        // group, and 20,000 would show nesting that grows with the length.
        for (const int terms : {2, group, group + 1, 20000}) {
            std::string chain = c.first;
            // Starting at 1 with four terms, the loop adds three and gives "1 + 2 + 2 + 2".
            for (int i = c.firstTerms; i < terms; ++i)
                chain += std::string(c.separator) + c.term;
            for (const Target target : {Target::Sqlite, Target::Postgres}) {
                SCOPED_TRACE(std::string(target == Target::Postgres ? "PostgreSQL: " : "SQLite: ") + c.first + c.separator +
                             std::to_string(terms) + " terms");
                const std::string sql = Translate("select " + chain + " v from dual", Cat(), target).sql;
                // The limit is 72 levels whatever the length. That leaves room for one group
                // nested call by call plus a few levels around it, while a chain of 20,000 nested
                // terms goes far past it. The message is cut to 300 characters because the SQL for
                // the longest chains is huge.
                EXPECT_LE(deepest(sql), group + 8) << sql.substr(0, 300);
                // All three conditions must hold: a PostgreSQL date chain of 64 terms is still
                // false here, and one of 65 is true.
                const bool days = target == Target::Postgres && c.date && terms > group;
                // The 1970 timestamp is the sign that dates were turned into day counts. Its
                // absence is checked too, so SQLite text, plain number chains and short date
                // chains must not contain it.
                EXPECT_EQ(sql.find("TIMESTAMP '1970-01-01 00:00:00'") != std::string::npos, days) << sql.substr(0, 300);
            }
        }
    }
}

// A BEGIN ... END block has to come back as a list of separate steps, each with its own kind and
// SQL, in the order written.
TEST(AdapterTranslation, BlocksBecomeSteps)
{
    // The lists kinds and sql run in parallel, one entry per step, and must have the same length.
    // The bind names belong to the block as a whole.
    struct BlockCase {
        std::string statement;
        std::vector<Kind> kinds;
        std::vector<std::string> sql;
        std::vector<std::string> params;
    };
    // A procedure called without parentheses still gets "()" in the SQL. The last case has four
    // statements but three steps, because "null;" produces none.
    const std::vector<BlockCase> cases = {
        {"BEGIN KORVA.SET_NLS_PARAMETERS; END;", {Kind::Call}, {"SELECT korva__set_nls_parameters()"}, {}},
        {"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {Kind::Call},
         {"SELECT korva__pkg_korva__set_empresa(:EMPRESA)"}, {"EMPRESA"}},
        {"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", {Kind::Call},
         {"SELECT korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia()"}, {}},
        {"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         {Kind::Call, Kind::Dml},
         {"SELECT korva_fis__pkg_inconsistencia_contabil__zera_inconsistencia()",
          "DELETE FROM \"korva_fis\".\"inconsistencia_contabilizacao\" AS \"INCONSISTENCIA_CONTABILIZACAO\""},
         {}},
        {"begin null; korva.pkg_korva.set_empresa(:E); delete korva.clausula_in where chave = :k; commit; end;",
         {Kind::Call, Kind::Dml, Kind::Commit},
         {"SELECT korva__pkg_korva__set_empresa(:E)", "DELETE FROM \"temp\".\"clausula_in\" AS \"CLAUSULA_IN\" WHERE (\"CLAUSULA_IN\".\"CHAVE\" = korva_to_number(:K))",
          "COMMIT"},
         {"E", "K"}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.statement);
        const Translation t = Translate(c.statement, Cat());
        EXPECT_EQ(t.kind, Kind::Block);
        // This has to be an ASSERT: the loop below indexes the steps by the expected count and
        // would read past the end if there were fewer.
        ASSERT_EQ(t.steps.size(), c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(t.steps[i].kind, c.kinds[i]);
            // Each step's SQL is compared in full, unlike the pieces checked for single
            // statements, so a change in spacing or quoting shows up here.
            EXPECT_EQ(t.steps[i].sql, c.sql[i]);
        }
        // Binds from different steps are gathered in one list, so the last case gives E from the
        // call and then K from the delete.
        EXPECT_EQ(t.params, c.params);
    }
}

// Statements that cannot be carried over must raise an AdapterError instead of yielding SQL that
// means something else.
TEST(AdapterTranslation, RejectsWhatItCannotTranslateFaithfully)
{
    // Each row pairs a statement with a piece of the expected message, sometimes the whole text
    // and sometimes just the Oracle code. Related rows separate close cases: a procedure used in a
    // query is refused, and so is a function called as a statement in a block. A semicolon is
    // invalid after a plain statement, though blocks need it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"select a.nome from korva_fin.agencia a, korva_fin.banco b where a.codigo_banco = b.codigo_banco(+)",
         "outer join operator (+) is not supported; use LEFT JOIN"},
        {"select * from dual;", "ORA-00911: invalid character"},
        {"select * from dual where dummy = ?", "ORA-00911: invalid character"},
        {"create table x (a number)", "not supported"},
        {"drop table korva.dual", "not supported"},
        {"select nao_existe(1) from dual", "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
        {"select korva.pkg_korva.set_empresa(1) from dual", "is a procedure"},
        {"select korva.permissao_empresa(1, 2) from dual", "PLS-00306"},
        {"select korva_mat.custo_medio(1, 2) from dual", "PLS-00306"},
        {"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1, 2); END;", "PLS-00306"},
        {"BEGIN KORVA.PKG_KORVA.GET_EMPRESA; END;", "PLS-00221"},
        {"BEGIN KORVA.NAO_HA; END;", "PLS-00201"},
        {"select * from korva.nao_existe", "ORA-00942: table or view does not exist"},
        {"select nao_existe from dual", "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
        {"select d.nao_existe from dual d", "ORA-00904: \"D\".\"NAO_EXISTE\": invalid identifier"},
        {"select codigo_empresa from korva_fis.empresa a, korva_mat.almoxarifado b", "ORA-00918"},
        {"select * from dual where", "ORA-00936: missing expression"},
        {"select * from dual dual2 extra", "ORA-00933: SQL command not properly ended"},
        {"frobnicate", "ORA-00900: invalid SQL statement"},
        {"", "ORA-00900: invalid SQL statement"},
        {"select upper(1, 2) from dual", "ORA-00939"},
        {"select 1, 2 from dual union select 1 from dual", "ORA-01789"},
        {"select 1 from dual order by 3", "ORA-01785"},
        {"select 'abc from dual", "ORA-01756"},
        {"select round(sysdate) from dual", "round of a date"},
        {"select row_number() from dual", "ORA-30484"},
        {"select 1 from dual where 1 in (select 1, 2 from dual)", "ORA-00913"},
        {"insert into korva.clausula_in (chave) values (1, 2)", "ORA-00913"},
        {"insert into korva.clausula_in (chave, nada) values (1, 2)", "ORA-00904: \"NADA\""},
        {"BEGIN NULL; END", "PLS-00103"},
        {"select dummy from dual connect by prior dummy = dummy", "CONNECT BY"},
        {"select rownum from dual", "ROWNUM"},
    };
    for (const auto& [statement, message] : cases) {
        SCOPED_TRACE(statement);
        try {
            // The result is dropped because the throw is what counts. If the call returns,
            // ADD_FAILURE records it and the loop goes on to the next row, where FAIL would end
            // the test.
            Translate(statement, Cat());
            ADD_FAILURE() << "accepted";
        } catch (const AdapterError& e) {
            // The message is searched and not compared, so position details or other text around
            // the expected piece do not matter.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Checks two properties of error messages: they give the position in the statement, and they do
// not repeat a role password.
TEST(AdapterTranslation, ErrorsSayWhereAndNeverShowTheRolePassword)
{
    try {
        Translate("select dummy\n  from dual\n where dummy = = 1", Cat());
        FAIL();
    } catch (const AdapterError& e) {
        // Lines and columns count from 1. The third line starts with a blank, which puts the first
        // equals sign at column 14 and the second, where the expression is missing, at 16.
        EXPECT_NE(std::string(e.what()).find("line 3, column 16"), std::string::npos) << e.what();
    }
    try {
        // The extra word makes the statement invalid after the password has been read, so the
        // error arises while the password is part of the text at hand.
        Translate("SET ROLE KORVA_USER IDENTIFIED BY Segredo99 extra", Cat());
        FAIL();
    } catch (const AdapterError& e) {
        // Here the search must find nothing. The rest of the message is left open, so its wording
        // may change without breaking the test.
        EXPECT_EQ(std::string(e.what()).find("Segredo99"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace korva::server
