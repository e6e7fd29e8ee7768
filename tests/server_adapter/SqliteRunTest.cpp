// Runs translated statements on a real SQLite with the server's own runtime
// functions, so the dialect's meaning is checked on rows, not on text. Only
// the test catalog's stored routines are stand-ins.
#include "server/Adapter.h"
#include "server/CompensatedSum.h"
#include "server/DecimalArithmetic.h"
#include "server/NlsFormat.h"
#include "server/RuntimeFunctions.h"
#include "server/Server.h"
#include "server/SessionCore.h"
#include "server/admin/CreateDatabase.h"
#include "tests/server_adapter/Statements.h"
#include "tests/server_adapter/TestCatalog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace korva::server {
namespace {

using Value = std::variant<std::monostate, double, std::string>;
using Row = std::vector<std::string>;

// sqlite3_value_text returns a null pointer for NULL, and building a std::string from that is
// undefined, so NULL becomes an empty string here.
std::string Text(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// An empty string goes back as NULL, matching the dialect, where '' is NULL. SQLITE_TRANSIENT
// makes SQLite take its own copy, which is needed because callers pass temporaries.
void ResultText(sqlite3_context* c, const std::string& s)
{
    if (s.empty())
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Stand-ins for the stored routines of the test catalog, with values of
// their own that the cases below expect.
void RegisterCatalogRoutines(sqlite3* db)
{
    // The lambdas below capture nothing, so they convert to the plain function pointers SQLite
    // wants. The registered names have two underscores where the dialect has a dot:
    // korva.pkg_korva.get_empresa is called as korva__pkg_korva__get_empresa. The argument count
    // is part of the registration, so a call with another count does not find the function.
    auto fn = [db](const char* name, int args, void (*f)(sqlite3_context*, int, sqlite3_value**)) {
        ASSERT_EQ(sqlite3_create_function_v2(db, name, args, SQLITE_UTF8, nullptr, f, nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    // Companies 1 and 2 are permitted and 3 is not, which is why the company lists below are
    // expected without Gama.
    fn("korva__permissao_empresa", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
        const double e = sqlite3_value_double(v[0]);
        sqlite3_result_int(c, e == 1 || e == 2 ? 1 : 0);
    });
    fn("korva__pkg_korva__get_empresa", 0, [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 2); });
    fn("korva__pkg_erro__mensagem_erro", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
        ResultText(c, "mensagem: " + Text(v[0]));
    });
    // Half of the first argument: material 100 costs 50 in the inventory test.
    fn("korva_mat__custo_medio", 3, [](sqlite3_context* c, int, sqlite3_value** v) {
        sqlite3_result_double(c, sqlite3_value_double(v[0]) * 0.5);
    });
    // The stock is 3 for every material and warehouse, so the inventory total depends on the cost
    // alone.
    fn("korva_mat__estoque_atual_almoxarifado", 3, [](sqlite3_context* c, int, sqlite3_value**) {
        sqlite3_result_double(c, 3);
    });
    fn("korva_fin__pkg_titulo_receber__valor_atualizado", 2, [](sqlite3_context* c, int, sqlite3_value** v) {
        sqlite3_result_double(c, sqlite3_value_double(v[0]) * 10);
    });
}

// Holds an in-memory SQLite database with the catalog's tables, a few rows, and the server's
// functions bound to a real session. Tests write setup rows with exec in SQLite's own SQL, and
// send dialect statements through run or errorOf, which translate them first.
class AdapterOnSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        exec("PRAGMA case_sensitive_like=ON");
        // Each ATTACH of ':memory:' opens a separate empty database, and its name serves as the
        // schema, so korva_fis.empresa resolves as written. SQLite's temp schema is there without
        // an ATTACH.
        for (const char* schema : {"korva", "korva_fin", "korva_mat", "korva_ven", "korva_ger", "korva_fis"})
            exec(std::string("ATTACH ':memory:' AS ") + schema);
        for (const auto& entry : catalog_.tables()) {
            // The tables are built from the same catalog that Translate reads, so the column types
            // the translation relies on match the stored ones. A result looks like CREATE TABLE
            // "korva_fis"."empresa" (codigo_empresa NUMBER, ...).
            std::string ddl = "CREATE TABLE \"" + entry.def.schema + "\".\"" + entry.def.name + "\" (";
            for (size_t i = 0; i < entry.def.columns.size(); ++i) {
                const ColumnDef& c = entry.def.columns[i];
                // SQLite derives a column's affinity from the declared type name. NUMBER and DATE
                // both get numeric affinity, which suits dates kept as day counts, while TEXT
                // keeps digits as text.
                ddl += (i ? ", " : "") + c.name + " "
                       + (c.type == ValueType::Number ? "NUMBER" : c.type == ValueType::Date ? "DATE"
                          : c.type == ValueType::Blob ? "BLOB" : "TEXT");
            }
            exec(ddl + ")");
        }
        RegisterRuntime();
        RegisterCatalogRoutines(db_);
        exec("INSERT INTO korva.dual VALUES ('X')");
        exec("INSERT INTO korva_fis.empresa VALUES (1, 'Alfa', NULL), (2, 'Beta', NULL), (3, 'Gama', NULL)");
        // Each row holds code, company, name and active flag. Warehouse 11 belongs to the company
        // without permission, 12 is inactive, and 9 is put on a list by the search test. The
        // searches expect none of these three. The quote and accents in D'Ávila exercise quoting
        // and upper case.
        exec("INSERT INTO korva_mat.almoxarifado VALUES (1, 1, 'Central', 1), (2, 1, 'D''Ávila', 1), "
             "(10, 2, 'Filial', 1), (11, 3, 'Gama', 1), (12, 1, 'Inativo', 0), (9, 2, 'Nove', 1)");
        // The columns are name, c_value and n_value. The row of NULLs serves the checks on NULL
        // ordering, and 'other' must survive the delete by the *BDE* prefix.
        exec("INSERT INTO temp.korva_session VALUES ('*BDE*a', 'x', 2), ('*BDE*b', NULL, NULL), ('other', 'y', 1)");
    }

    void TearDown() override
    {
        // The connection goes first because its functions were registered with a raw pointer to
        // the session. Session and server follow, so that both are gone before the temporary
        // folder is destroyed.
        sqlite3_close(db_);
        runtime_.reset();
        server_.reset();
    }

    // The server's runtime functions read the session's formats, user and
    // clock: those of a session on an empty database of the server, with the
    // suite's formats and the server's clock set to 15/01/2024 18:00.
    void RegisterRuntime()
    {
        CreateDatabase(folder_.Path(), false);
        server_ = Server::Open(folder_.Path());
        // The difference of two day counts is in days, and times 86400 it is in seconds. If the
        // real clock were one day past kNow, the offset would be -86400.
        server_->SetClockOffset((kNow - ServerNow(0)) * 86400);
        runtime_ = std::make_shared<SessionCore>(server_, "AUDITOR");
        runtime_->Execute("select 1 from dual", {}); // takes the clock's setting
        // The formats are set on the session itself, after its first statement. They give the
        // decimal comma and the DD/MM/YYYY dates that the expected rows show, such as 'n=1,5'.
        runtime_->nls = NlsSettings::Suite();
        RegisterRuntimeFunctions(db_, runtime_.get());
        RegisterSumFunction(db_);
        RegisterArithmeticFunctions(db_);
    }
    // Day 45306 is 15/01/2024 and 0.75 of a day is 18:00, so trunc(sysdate) is expected as 45306.
    static constexpr double kNow = 45306.75;

    // Takes SQLite's own SQL and skips Translate. The ASSERT returns only from exec, so after a
    // failure the calling code goes on with its next line.
    void exec(const std::string& sql)
    {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << "\n" << sql;
    }

    // Translates, runs and returns the rows as texts ("NULL" for NULL).
    std::vector<Row> run(const std::string& statement, const std::map<std::string, Value>& binds = {})
    {
        const Translation t = Translate(statement, catalog_);
        std::vector<Row> rows;
        // A begin ... end block becomes several statements, run in order with the same binds.
        // Their rows, if any, are collected in one list.
        if (t.kind == Translation::Kind::Block) {
            for (const Translation& step : t.steps)
                runSql(step, binds, rows);
        } else {
            runSql(t, binds, rows);
        }
        return rows;
    }

    // Prepares one translated statement, binds its parameters by name and appends the rows as
    // texts. The ASSERTs need a void return type, which is why the rows come back through a
    // reference.
    void runSql(const Translation& t, const std::map<std::string, Value>& binds, std::vector<Row>& rows)
    {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, t.sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_) << "\n" << t.sql;
        for (const std::string& name : t.params) {
            // SQLite knows the parameter with its colon, while t.params holds the name without it.
            // Indexes start at 1, and 0 means that the SQL has no such parameter.
            const int index = sqlite3_bind_parameter_index(stmt, (":" + name).c_str());
            ASSERT_GT(index, 0) << name;
            // The lookup is case sensitive and the names arrive in upper case, so a test that
            // writes :Chave or :a must supply CHAVE or A. Extra binds are ignored, which lets the
            // steps of a block share one map.
            const auto found = binds.find(name);
            ASSERT_NE(found, binds.end()) << "no value for " << name;
            // A value that is neither number nor text is left unbound, and SQLite reads an unbound
            // parameter as NULL.
            if (const auto* d = std::get_if<double>(&found->second))
                sqlite3_bind_double(stmt, index, *d);
            else if (const auto* s = std::get_if<std::string>(&found->second))
                sqlite3_bind_text(stmt, index, s->c_str(), -1, SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The type is asked before the value is fetched, because fetching may convert the
                // value and SQLite leaves the type undefined after that.
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                    row.push_back("NULL");
                } else if (sqlite3_column_type(stmt, i) == SQLITE_TEXT) {
                    row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
                } else {
                    char buffer[64];
                    // Numbers, whole ones too, are written from a double with six significant
                    // digits: 3.0 gives 3, 3.5 gives 3.5 and 45306 stays whole, but 1000000 would
                    // give 1e+06. Expected values should fit in six digits. to_chars ignores the
                    // locale, so the point here is independent of the session's decimal comma.
                    const auto end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(stmt, i),
                                                   std::chars_format::general, 6).ptr;
                    // to_chars writes no terminating zero, so the text is built from the two
                    // pointers.
                    row.emplace_back(buffer, end);
                }
            }
            rows.push_back(std::move(row));
        }
        // An EXPECT rather than an ASSERT, so that the statement is still finalized after a failed
        // step. An open statement would keep sqlite3_close from closing the connection.
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_) << "\n" << t.sql;
        sqlite3_finalize(stmt);
    }

    // Returns SQLite's message for one statement without binds, whether it fails while being
    // prepared or only on a row. Callers search the text for an ORA code instead of comparing it
    // whole.
    std::string errorOf(const std::string& statement)
    {
        const Translation t = Translate(statement, catalog_);
        sqlite3_stmt* stmt = nullptr;
        std::string message;
        if (sqlite3_prepare_v2(db_, t.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            message = sqlite3_errmsg(db_);
        } else {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
            }
            // The message is copied before the finalize, since SQLite may overwrite its text on a
            // later call.
            message = sqlite3_errmsg(db_);
        }
        sqlite3_finalize(stmt);
        return message;
    }

    test::TestCatalog catalog_;
    // Declared before server_ and runtime_, so it is destroyed after them, and the folder outlasts
    // the server that has its files open.
    korva::test::TempFolder folder_{"adapter"};
    std::shared_ptr<Server> server_;
    std::shared_ptr<SessionCore> runtime_;
    sqlite3* db_ = nullptr;
};

TEST_F(AdapterOnSqlite, DialectSemanticsHoldOnRows)
{
    // binds comes last and has a default, so a check without parameters can leave it out.
    struct Check {
        std::string statement;
        std::vector<Row> rows;
        std::map<std::string, Value> binds = {};
    };
    // Some results need a trace. In 1 + 2 || 'x' || 2 * 3 the product comes first and the rest
    // runs from left to right: 3, then '3x', then '3x6'. round(-2.5) goes away from zero to -3,
    // and to_char(7, '00') keeps a leading blank for the sign. Grouping by a constant over no rows
    // gives no row at all, not a count of 0. In the left join Central belongs to company 1, which
    // the ON condition excludes, so its company name is NULL.
    const std::vector<Check> checks = {
        // '' is NULL
        {"select count(*) from dual where '' is null", {{"1"}}},
        {"select count(*) from dual where dummy = ''", {{"0"}}},
        // || treats NULL as '' and an empty result is NULL
        {"select 'a' || null || 'b' r, '' || '' e, 'n=' || 1.5 n from dual", {{"ab", "NULL", "n=1,5"}}},
        // || has the precedence of + and -
        {"select 1 + 2 || 'x' || 2 * 3 from dual", {{"3x6"}}},
        // decode matches NULL with NULL
        {"select decode(null, null, 'eq', 'ne'), decode(1, 2, 'a', 'b'), decode(2, 1, 'a') from dual",
         {{"eq", "b", "NULL"}}},
        // division never truncates
        {"select 7/2, 7 * 2 / 4, -7/2 from dual", {{"3.5", "3.5", "-3.5"}}},
        // NULLs sort last ascending, first descending
        {"select n_value from korva.korva_session order by n_value", {{"1"}, {"2"}, {"NULL"}}},
        {"select n_value from korva.korva_session order by n_value desc", {{"NULL"}, {"2"}, {"1"}}},
        {"select n_value v from korva.korva_session order by v nulls first", {{"NULL"}, {"1"}, {"2"}}},
        // number against text compares as numbers
        {"select codigo_empresa from korva_fis.empresa where codigo_empresa = '2'", {{"2"}}},
        {"select count(*) from dual where 1.5 = '1,5'", {{"1"}}},
        {"select codigo_empresa from korva_fis.empresa where codigo_empresa + 0 >= '3'", {{"3"}}},
        // LIKE on a number works on its text, and is case sensitive
        {"select codigo_almoxarifado from korva_mat.almoxarifado where upper(codigo_almoxarifado) like '1%' "
         "order by 1",
         {{"1"}, {"10"}, {"11"}, {"12"}}},
        {"select count(*) from korva_mat.almoxarifado where nome like 'central'", {{"0"}}},
        // union all, window sum, GROUP BY a constant
        {"select codigo_empresa, sum(codigo_empresa) over () t from korva_fis.empresa order by 1",
         {{"1", "6"}, {"2", "6"}, {"3", "6"}}},
        {"select count(*) from korva_fis.empresa group by 1", {{"3"}}},
        {"select count(*) from korva_fis.empresa where 1 = 0 group by 'x', 0", {}},
        // scalar greatest/least give NULL when any argument is NULL
        {"select greatest(1, 3, 2), least(4, null) from dual", {{"3", "NULL"}}},
        // nvl, nvl2, trunc, round, to_char, substr
        {"select nvl(null, 5), nvl2(1, 'a', 'b'), trunc(2.57, 1), round(2.5), round(-2.5), to_char(7, '00'), "
         "substr('abcdef', -2) from dual",
         {{"5", "a", "2.5", "3", "-3", " 07", "ef"}}},
        // dates are day counts: comparisons, arithmetic, conversion
        {"select to_char(to_date('15/01/2024') + 1), to_date('15/01/2024') - to_date('10/01/2024'), "
         "trunc(sysdate) from dual",
         {{"16/01/2024 00:00:00", "5", "45306"}}},
        {"select user, korva.pkg_korva.get_empresa from dual", {{"AUDITOR", "2"}}},
        // binds: one name, several places, any case
        {"select :a + :A x, :B || :b y from dual", {{"4", "qq"}}, {{"A", 2.0}, {"B", std::string("q")}}},
        // a bind compared with a number or date is read by the session's settings
        {"select count(*) from dual where sysdate > :d", {{"1"}}, {{"D", std::string("01/01/2000")}}},
        {"select count(*) from dual where sysdate between :d and :d + 1", {{"1"}}, {{"D", 45306.0}}},
        {"select codigo_empresa from korva_fis.empresa where codigo_empresa = :e", {{"2"}},
         {{"E", std::string("2")}}},
        {"select codigo_empresa from korva_fis.empresa where codigo_empresa = :e", {{"3"}}, {{"E", 3.0}}},
        {"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"mensagem: ORA-1"}},
         {{"1", std::string("ORA-1")}}},
        // in (list), in (subquery), exists, between, case
        {"select codigo_empresa from korva_fis.empresa where codigo_empresa in (1, '3') order by 1", {{"1"}, {"3"}}},
        {"select codigo_empresa from korva_fis.empresa e where exists (select 1 from korva_mat.almoxarifado a "
         "where a.codigo_empresa = e.codigo_empresa and a.ativo = 0)",
         {{"1"}}},
        {"select case when codigo_empresa between 2 and 3 then 'in' else 'out' end, "
         "case codigo_empresa when 1 then 'one' end from korva_fis.empresa order by codigo_empresa",
         {{"out", "one"}, {"in", "NULL"}, {"in", "NULL"}}},
        {"select count(*) from korva_fis.empresa where codigo_empresa not in (select codigo_empresa from korva_mat.almoxarifado)",
         {{"0"}}},
        {"select a.nome, e.razao_social from korva_mat.almoxarifado a left join korva_fis.empresa e "
         "on e.codigo_empresa = a.codigo_empresa and e.codigo_empresa > 1 where a.codigo_almoxarifado in (1, 10) "
         "order by a.nome",
         {{"Central", "NULL"}, {"Filial", "Beta"}}},
    };
    for (const Check& c : checks) {
        // The statement is printed with a failed comparison, which otherwise would show only the
        // two sets of rows.
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(run(c.statement, c.binds), c.rows);
    }
}

TEST_F(AdapterOnSqlite, ConcatenationBindsLikeAdditionSoTextPlusNumberFails)
{
    // ('x' || 1) + 2: the text is converted to a number, which fails as on the server.
    EXPECT_NE(errorOf("select 'x' || 1 + 2 from dual").find("ORA-01722"), std::string::npos);
}

TEST_F(AdapterOnSqlite, CompanyListsOfTheReportWindow)
{
    EXPECT_EQ(run(test::EmpresaQuery(false)),
              (std::vector<Row>{{"1", "( 01) Alfa", "Alfa"}, {"2", "( 02) Beta", "Beta"}}));
    // With true the list gains a row of code 0 for all companies, ahead of the others. Company 3
    // is in neither list.
    EXPECT_EQ(run(test::EmpresaQuery(true)),
              (std::vector<Row>{{"0", " <Todas>", " <Todas>"}, {"1", "( 01) Alfa", "Alfa"}, {"2", "( 02) Beta", "Beta"}}));
}

TEST_F(AdapterOnSqlite, WarehouseSearchOfTheSearchDialog)
{
    // Warehouse 9 goes on the list with key 1. It is active and in a permitted company, yet the
    // searches below expect no row for it: < '10' gives only 1 and 2.
    exec("INSERT INTO temp.clausula_in (chave, numero) VALUES (1, 9)");
    struct Search {
        std::string condition;
        std::vector<Row> rows;
    };
    // The conditions see the column under its quoted alias, so its number type must carry through
    // the wrapped query. A plain "Código" < '10' compares numbers and finds 1 and 2. Upper turns
    // the code into text, and then '10' comes before '2'. The last condition compares with '',
    // which is NULL, so no row matches.
    const std::vector<Search> searches = {
        {"WHERE Upper(\"Código\") LIKE '1%' ", {{"1", "Central"}, {"10", "Filial"}}},
        {"WHERE Lower(\"Código\") LIKE '%0' ", {{"10", "Filial"}}},
        {"WHERE Upper(\"Descrição\") LIKE '%I%' ", {{"2", "D'Ávila"}, {"10", "Filial"}}},
        {"WHERE \"Descrição\" LIKE '%a' ", {{"2", "D'Ávila"}}},
        {"WHERE \"Descrição\" = 'D''Ávila' ", {{"2", "D'Ávila"}}},
        {"WHERE \"Código\" = '10' ", {{"10", "Filial"}}},
        {"WHERE \"Código\" < '10' ", {{"1", "Central"}, {"2", "D'Ávila"}}},
        {"WHERE \"Código\" <= '2' ", {{"1", "Central"}, {"2", "D'Ávila"}}},
        {"WHERE \"Código\" > '2' ", {{"10", "Filial"}}},
        {"WHERE \"Código\" >= '2' ", {{"2", "D'Ávila"}, {"10", "Filial"}}},
        {"WHERE \"Código\" <> '2' ", {{"1", "Central"}, {"10", "Filial"}}},
        // text comparison once the column is turned into text: '10' < '9'
        {"WHERE Upper(\"Código\") < '2' ", {{"1", "Central"}, {"10", "Filial"}}},
        {"WHERE \"Código\" = '' ", {}},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.condition);
        EXPECT_EQ(run(test::SearchWrapped(test::WarehouseStatement(false), s.condition)), s.rows);
    }
    // With true the statement returns nothing, even for a pattern that matches any code.
    EXPECT_EQ(run(test::SearchWrapped(test::WarehouseStatement(true), "WHERE Upper(\"Código\") LIKE '%' ")),
              std::vector<Row>{});
    EXPECT_EQ(run(test::SearchWrapped(test::WarehouseStatement(false), "WHERE \"Descrição\" LIKE '%' ",
                                      "ORDER BY \"Descrição\" DESC")),
              (std::vector<Row>{{"10", "Filial"}, {"2", "D'Ávila"}, {"1", "Central"}}));
    // 'abc' is compared with a number column, so it has to be converted, and the conversion fails
    // with the dialect's code for an invalid number.
    EXPECT_NE(errorOf(test::SearchWrapped(test::WarehouseStatement(false), "WHERE \"Código\" = 'abc' ")).find("ORA-01722"),
              std::string::npos);
}

TEST_F(AdapterOnSqlite, KeyedListWritesConvertBoundTextByColumnType)
{
    // The line breaks and blanks inside the statement are part of the test. All three statements
    // use the same bind name :DADOS, so only the target column can decide how a bound text is
    // converted.
    const char* insertNumber = "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )";
    const char* insertDate = "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA ) \nVALUES ( :CHAVE , :DADOS )";
    const char* insertText = "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )";
    // The key is bound once as the text '7' and then as the number 7. Both must be stored as the
    // same number, or the query on chave = 7 below would miss this row.
    run(insertNumber, {{"CHAVE", std::string("7")}, {"DADOS", std::string("12")}});
    run(insertNumber, {{"CHAVE", 7.0}, {"DADOS", std::string("1,5")}});
    run(insertNumber, {{"CHAVE", 7.0}, {"DADOS", 3.0}});
    run(insertDate, {{"CHAVE", 8.0}, {"DADOS", std::string("15/01/2024")}});
    run(insertText, {{"CHAVE", 9.0}, {"DADOS", std::string("abc")}});
    // '1,5' was read with the decimal comma and stored as 1.5. The order shows that the values are
    // numbers, since as texts 12 would come before 3.
    EXPECT_EQ(run("select numero from korva.clausula_in where chave = 7 order by numero"),
              (std::vector<Row>{{"1.5"}, {"3"}, {"12"}}));
    // The bound text was stored as day 45306, and to_char without a format writes it with the
    // session's date format, time included.
    EXPECT_EQ(run("select to_char(data), data from korva.clausula_in c where c.chave = '8'"),
              (std::vector<Row>{{"15/01/2024 00:00:00", "45306"}}));
    EXPECT_EQ(run("select caracter from korva.clausula_in where chave = :Chave", {{"CHAVE", 9.0}}),
              (std::vector<Row>{{"abc"}}));
    run("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"CHAVE", 7.0}});
    // The delete took the three rows with key 7, so those with keys 8 and 9 remain.
    EXPECT_EQ(run("select count(*) from korva.clausula_in"), (std::vector<Row>{{"2"}}));
    run("update korva.clausula_in c set numero = :n where c.chave = 9", {{"N", std::string("2,25")}});
    // '2,25' must have become 2.25 for the product to be 9.
    EXPECT_EQ(run("select numero * 4 from korva.clausula_in where chave = 9"), (std::vector<Row>{{"9"}}));
}

TEST_F(AdapterOnSqlite, SessionTableAndBlocks)
{
    // The asterisks are ordinary characters in LIKE, and only % is a wildcard. The row with a NULL
    // n_value sorts last.
    EXPECT_EQ(run("select * from korva.korva_session where name like '*BDE*%' order by n_value"),
              (std::vector<Row>{{"*BDE*a", "x", "2"}, {"*BDE*b", "NULL", "NULL"}}));
    run("delete korva.korva_session where name like '*BDE*%'");
    EXPECT_EQ(run("select name from korva.korva_session"), (std::vector<Row>{{"other"}}));
    // The first statement removes the remaining row 'other' and the second inserts 'z', so a
    // single row shows that both ran in order. The bind belongs to the insert alone, and c_value,
    // which is not named there, stays NULL.
    run("begin delete korva.korva_session; insert into korva.korva_session (name) values (:v); end;",
        {{"V", std::string("z")}});
    EXPECT_EQ(run("select name, c_value from korva.korva_session"), (std::vector<Row>{{"z", "NULL"}}));
}

TEST_F(AdapterOnSqlite, InventoryReportRuns)
{
    exec("INSERT INTO temp.clausula_in (chave, numero) VALUES (1, 1)");
    exec("INSERT INTO korva_mat.material VALUES (100, 1, 1, 'Parafuso', 0)");
    exec("INSERT INTO korva_mat.estoque VALUES (1, 100)");
    // DATA_FINAL is bound as text and the other two dates as day counts, so both forms have to
    // work in one statement. The 10 bound to TOTAL_ATIVO_RECEBER is also the value expected in the
    // last column.
    const std::map<std::string, Value> binds = {{"TOTAL_ATIVO_RECEBER", 10.0}, {"DATA_FINAL", std::string("31/01/2024")},
                                                {"CODIGO_EMPRESA", 0.0}, {"DATA_BASE", 45300.0},
                                                {"DATA_INICIAL", 45200.0}};
    // custo_medio stand-in: material / 2 = 50; stock 3 -> 150.
    EXPECT_EQ(run(test::kInventoryReport, binds),
              (std::vector<Row>{{"ESTOQUE", "0", "NULL", "NULL", "150", "150", "10"}}));
}

} // namespace
} // namespace korva::server
