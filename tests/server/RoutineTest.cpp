// The stored code's formulas on hand-made rows, edges included, on the
// server the program runs on (the embedded server, and PostgreSQL in the run
// test_routines_pg).
#include "tests/support/AnyServerFixture.h"

#include "server/postgres/PgConnection.h"
#include "server/postgres/PgSession.h"
#include "server/routines/RoutineCache.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace {

constexpr double D = 45000; // a Monday in March 2023

class Routines : public AnyServerFixture {
protected:
    // The routine's value for (a, b[, c]) as TSV text; "" is NULL.
    std::string Call(const std::string& routine, std::initializer_list<Variant> args)
    {
        std::string sql = "select " + routine + "(";
        db::ParamValues params;
        int i = 0;
        for (const Variant& a : args) {
            const std::string name = "P" + std::to_string(++i);
            sql += (i > 1 ? ", :" : ":") + name;
            params[name] = a;
        }
        return Value(sql + ") v from dual", params);
    }
    static Variant Day(double d) { return Variant(TDateTime(d)); }
    static Variant Null() { return Variant::Null(); }

    // Runs the checks on every path a routine answers by. On the embedded
    // server: call by call, and from the pass over all keys that a statement
    // calling the routine row after row makes (here from its first call). On
    // PostgreSQL: the formula read in place by the statement, in and outside
    // a consistent read (never a group read); then the owner's routine
    // called, outside a consistent read, and inside one both call by call
    // and, for the routine that reads by group (pgGroups: the stock), from
    // the group read at the first call. Every edge must come out alike.
    template <class Checks>
    void BothPaths(Checks checks, bool pgGroups = false)
    {
        Session* embedded = Embedded();
        if (!embedded) {
            auto& pg = dynamic_cast<pg::PgSession&>(*session);
            ASSERT_TRUE(pg.ReadRoutinesInPlace(true)) << "the test cluster's set-up marks the comparisons leakproof";
            {
                SCOPED_TRACE("read in place");
                checks();
                SetPgCallsBeforeRead(*session, 0);
                pg.BeginReadSnapshot();
                checks();
                EXPECT_EQ(PgGroupsRead(*session), 0);
                pg.EndReadSnapshot();
            }
            EXPECT_FALSE(pg.ReadRoutinesInPlace(false));
            SCOPED_TRACE("the owner's routines called");
            checks();
            for (const bool grouped : {false, true}) {
                SCOPED_TRACE(grouped ? "in a consistent read, from group reads" : "in a consistent read, call by call");
                SetPgCallsBeforeRead(*session, grouped ? 0 : kPgNever);
                pg.BeginReadSnapshot();
                checks();
                const int read = PgGroupsRead(*session);
                pg.EndReadSnapshot();
                if (grouped && pgGroups)
                    EXPECT_GT(read, 0);
                else
                    EXPECT_EQ(read, 0);
            }
            SetPgCallsBeforeRead(*session, std::nullopt);
            pg.ReadRoutinesInPlace(true);
            return;
        }
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(batch ? "from one pass over all keys" : "call by call");
            embedded->State().Routines().Policy().SetCallsBeforeRead(batch ? 0 : kNever);
            const std::int64_t before = embedded->State().Routines().PassesMade();
            checks();
            if (batch)
                EXPECT_GT(embedded->State().Routines().PassesMade(), before);
            else
                EXPECT_EQ(embedded->State().Routines().PassesMade(), before);
        }
        embedded->State().Routines().Policy().SetCallsBeforeRead(std::nullopt);
    }
    // Rows of many keys straight into the embedded server's tables.
    void ExecRaw(const std::string& sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(Embedded()->State().Db(), sql.c_str(), nullptr, nullptr, &err);
        const std::string msg = err ? err : "";
        sqlite3_free(err);
        ASSERT_EQ(rc, SQLITE_OK) << msg << "\n" << sql;
    }
    // The posting inconsistencies waiting on the session.
    std::size_t Pending()
    {
        if (Session* embedded = Embedded())
            return embedded->State().pending.size();
        auto& pg = dynamic_cast<pg::PgSession&>(*session);
        const pg::Result r = pg::Exec(pg.Connection(), "SELECT count(*) FROM pg_temp.korva_pending");
        return static_cast<std::size_t>(std::stoul(PQgetvalue(r.get(), 0, 0)));
    }
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
};

TEST_F(Routines, ValorAtualizado)
{
    Rows("korva_fin.titulo_receber", "sequencial_titulo_receber, data_vencimento, valor_titulo, percentual_juros_mes",
         {{1, Day(45000), 1000, 3}, {2, Day(45000), 10, 1}, {3, Day(45000), 0.125, 0}, {4, Day(45000), 10, 0}, {5, Day(45000), 90, Null()},
          {6, Null(), 100, 2}});
    Rows("korva_fin.recebimento_titulo", "sequencial_titulo_receber, data, valor",
         {{1, Day(44995), 200}, {1, Day(45010), 100}, {4, Day(44990), 10.125}});
    const char* fn = "korva_fin.pkg_titulo_receber.valor_atualizado";
    struct Case { double seq; double d; const char* expected; };
    const Case cases[] = {
        {1, D - 10, "1000"},    // before any receipt
        {1, D - 5, "800"},      // a receipt dated exactly d counts
        {1, D, "800"},          // no interest on the due day itself
        {1, D + 0.5, "800"},    // after the due date, but no whole day yet
        {1, D + 10, "707"},     // 700 open + 700 * 3% * 10/30
        {1, D + 10.75, "707"},  // whole days only
        {1, D + 9, "807.2"},    // 800 + 800 * 3% * 9/30
        {2, D + 1, "10"},       // 10.00333 rounded to two places
        {3, D, "0.13"},         // half away from zero
        {4, D, "-0.13"},
        {5, D + 30, "90"},      // no rate: no interest
        {6, D + 30, "100"},     // no due date: no interest
        {99, D, ""},            // no title row
    };
    BothPaths([&] {
        for (const Case& c : cases) {
            EXPECT_EQ(Call(fn, {Variant(c.seq), Day(c.d)}), c.expected) << c.seq << " at " << c.d - D;
        }
    });
    EXPECT_EQ(Call(fn, {Variant(1.0), Variant::Null()}), "");
    EXPECT_EQ(Call(fn, {Variant::Null(), Day(D)}), "");
}

TEST_F(Routines, ValorAberto)
{
    Rows("korva_fin.titulo_pagar", "sequencial_titulo_pagar, valor_titulo", {{1, 500}, {2, 0.005}, {3, Null()}});
    Rows("korva_fin.pagamento_titulo", "sequencial_titulo_pagar, data, valor", {{1, Day(45000), 100}, {1, Day(45001.5), 50}});
    const char* fn = "korva_fin.pkg_titulo_pagar.valor_aberto";
    BothPaths([&] {
        EXPECT_EQ(Call(fn, {Variant(1.0), Day(D - 1)}), "500");
        EXPECT_EQ(Call(fn, {Variant(1.0), Day(D)}), "400");       // a payment dated exactly d counts
        EXPECT_EQ(Call(fn, {Variant(1.0), Day(D + 1)}), "400");
        EXPECT_EQ(Call(fn, {Variant(1.0), Day(D + 1.5)}), "350");
        EXPECT_EQ(Call(fn, {Variant(2.0), Day(D)}), "0.01");      // half away from zero, no payments
        EXPECT_EQ(Call(fn, {Variant(3.0), Day(D)}), "");          // no amount
        EXPECT_EQ(Call(fn, {Variant(9.0), Day(D)}), "");          // no title row
    });
}

TEST_F(Routines, SaldoAnterior)
{
    Rows("korva_fin.conta_corrente", "sequencial_conta_corrente, saldo_inicial", {{1, 1000}, {2, 300}, {3, Null()}});
    Rows("korva_fin.saldo_conta", "sequencial_conta_corrente, data, valor_debito, valor_credito",
         {{1, Day(44998), 10, 100}, {1, Day(44999.5), 0, 50}, {1, Day(45000), 20, 0}, {3, Day(44990), 5, 0}});
    const char* fn = "korva_fin.saldo_anterior";
    EXPECT_EQ(Call(fn, {Variant(1.0), Day(D - 2)}), "1000");  // the day's own movements are not before it
    EXPECT_EQ(Call(fn, {Variant(1.0), Day(D)}), "1140");
    EXPECT_EQ(Call(fn, {Variant(1.0), Day(D + 0.9)}), "1140"); // the time of day does not matter
    EXPECT_EQ(Call(fn, {Variant(1.0), Day(D + 1)}), "1120");
    EXPECT_EQ(Call(fn, {Variant(2.0), Day(D)}), "300");        // no movements: the opening balance
    EXPECT_EQ(Call(fn, {Variant(3.0), Day(D)}), "-5");         // no opening balance counts as 0
    EXPECT_EQ(Call(fn, {Variant(4.0), Day(D)}), "");
}

TEST_F(Routines, SumsComeOutAsDecimalAmounts)
{
    Rows("korva_fin.conta_corrente", "sequencial_conta_corrente, saldo_inicial", {{1, 0}});
    for (int i = 1; i <= 300; ++i)
        Rows("korva_fin.saldo_conta", "sequencial_conta_corrente, data, valor_debito, valor_credito", {{1, Day(44000 + i), 0.01, 1234.57}});
    // Plain binary sums would give 370367.999999999.
    EXPECT_EQ(Call("korva_fin.saldo_anterior", {Variant(1.0), Day(D)}), "370368");
}

TEST_F(Routines, CustoMedio)
{
    // Costs of companies beyond the fixture's two: PostgreSQL keeps a login to
    // its companies' rows.
    database->SetUser(kUser, kPassword, {1, 2, 3, 4, 6});
    session = database->Login(kUser, kPassword);
    Rows("korva_mat.custo_material", "codigo_material, codigo_empresa, data, custo_medio",
         {{1, 1, Day(44990), 5}, {1, 1, Day(45000), 6}, {1, 2, Day(44995), 9},
          {1, 3, Day(45000), 8}, {1, 3, Day(45000), 7},     // two rows on one day: the greater cost, on both paths
          {1, 4, Day(44990), 3}, {1, 4, Day(45000), Null()},   // the latest row has no cost
          {1, 6, Day(45000), Null()}, {1, 6, Day(45000), 2}}); // ... but another of that day has
    const char* fn = "korva_mat.custo_medio";
    struct Case { double m; double d; double c; const char* expected; };
    const Case cases[] = {
        {1, D - 11, 1, ""}, {1, D - 10, 1, "5"}, {1, D - 1, 1, "5"}, {1, D, 1, "6"}, {1, D + 100, 1, "6"},
        {1, D, 2, "9"}, {1, D, 5, ""}, {2, D, 1, ""},
        {1, D, 3, "8"}, {1, D - 1, 3, ""}, {1, D, 4, ""}, {1, D - 1, 4, "3"}, {1, D, 6, "2"},
    };
    BothPaths([&] {
        for (const Case& c : cases)
            EXPECT_EQ(Call(fn, {Variant(c.m), Day(c.d), Variant(c.c)}), c.expected) << c.m << " " << c.d - D << " " << c.c;
    });
}

TEST_F(Routines, EstoqueAtualAlmoxarifado)
{
    Rows("korva_mat.material", "codigo_material", {{1}, {2}});
    Rows("korva_mat.almoxarifado", "codigo_almoxarifado, codigo_empresa", {{1, 1}, {2, 1}});
    Rows("korva_mat.movimento_estoque", "codigo_almoxarifado, codigo_material, data, quantidade",
         {{1, 1, Day(44990), 10}, {1, 1, Day(45000), -3}, {1, 1, Day(45000.5), 1}, {2, 1, Day(45000), 7},
          {3, 1, Day(44990), 4}, {1, 5, Day(44990), 6}}); // movements of a warehouse and a material without their rows
    const char* fn = "korva_mat.estoque_atual_almoxarifado";
    struct Case { double m; double a; double d; const char* expected; };
    const Case cases[] = {
        {1, 1, D - 11, "0"}, {1, 1, D - 10, "10"}, {1, 1, D, "7"}, {1, 1, D + 0.5, "8"}, {1, 2, D, "7"},
        {2, 1, D, "0"},  // no movement at all
        {99, 1, D, ""},  // no material row
        {1, 99, D, ""},  // no warehouse row
        {1, 3, D, ""}, {5, 1, D, ""}, // ... though they have movements
    };
    BothPaths([&] {
        for (const Case& c : cases)
            EXPECT_EQ(Call(fn, {Variant(c.m), Variant(c.a), Day(c.d)}), c.expected) << c.m << " " << c.a << " " << c.d - D;
    }, true);
}

// On PostgreSQL what a run reads lasts one consistent read: within it
// another session's change is not seen, the next run sees it, and so does a
// statement outside any run; alike whether the statements read the formulas
// in place or call the owner's routines, whose stock group read (the cost is
// read call by call) keeps to the same moments.
TEST_F(Routines, AGroupReadLastsOneConsistentRead)
{
    if (Embedded())
        GTEST_SKIP() << "the embedded server's passes have tests of their own";
    Rows("korva_mat.material", "codigo_material", {{1}});
    Rows("korva_mat.almoxarifado", "codigo_almoxarifado, codigo_empresa", {{1, 1}});
    const std::string sql = "select korva_mat.estoque_atual_almoxarifado(1, 1, :d) q, korva_mat.custo_medio(1, :d, 1) c from dual";
    const db::ParamValues at{{"D", Day(D)}};
    const db::ParamValues before{{"D", Day(D - 5)}};
    auto& pg = dynamic_cast<pg::PgSession&>(*session);
    auto other = database->Login(kUser, kPassword);
    SetPgCallsBeforeRead(*session, 0);
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "read in place" : "the owner's routines called");
        EXPECT_EQ(pg.ReadRoutinesInPlace(inPlace), inPlace);
        RunOn(*other, "delete from korva_mat.movimento_estoque");
        RunOn(*other, "delete from korva_mat.custo_material");
        RunOn(*other, "insert into korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) values (1, 1, :d, 10)", before);
        RunOn(*other, "insert into korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio) values (1, 1, :d, 5)", before);
        const int reads = inPlace ? 0 : 1;

        pg.BeginReadSnapshot();
        EXPECT_EQ(Run(sql, at), "Q\tC\n10\t5\n");
        EXPECT_EQ(PgGroupsRead(*session), reads);
        RunOn(*other, "insert into korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) values (1, 1, :d, 5)", at);
        RunOn(*other, "insert into korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio) values (1, 1, :d, 7)", at);
        EXPECT_EQ(Run(sql, at), "Q\tC\n10\t5\n");
        pg.EndReadSnapshot();

        pg.BeginReadSnapshot();
        EXPECT_EQ(Run(sql, at), "Q\tC\n15\t7\n");
        EXPECT_EQ(PgGroupsRead(*session), reads);
        pg.EndReadSnapshot();

        RunOn(*other, "insert into korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) values (1, 1, :d, 1)", at);
        EXPECT_EQ(Run(sql, at), "Q\tC\n16\t7\n");
    }
    SetPgCallsBeforeRead(*session, std::nullopt);
}

// A statement that values many keys at one date: the first calls answer one
// by one, the rest from one pass, and every value is what the calls give.
TEST_F(Routines, ManyCallsInOneStatementSwitchToOnePassWithTheSameValues)
{
    if (!Embedded())
        GTEST_SKIP() << "the routines' passes are the embedded server's";
    Session* session = Embedded();
    ExecRaw("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, data_vencimento, valor_titulo, percentual_juros_mes) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
         "SELECT i, 45000 - i % 40, i * 10.07, CASE WHEN i % 7 = 0 THEN NULL ELSE i % 5 END FROM n");
    ExecRaw("INSERT INTO korva_fin.recebimento_titulo (sequencial_titulo_receber, data, valor) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) SELECT i % 310, 44950 + i % 90, 0.01 * i FROM n");
    ExecRaw("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, valor_titulo) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) SELECT i, i * 3.33 FROM n");
    ExecRaw("INSERT INTO korva_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) SELECT i % 310, 44950 + i % 90, 0.07 * i FROM n");
    ExecRaw("INSERT INTO korva_mat.material (codigo_material) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) SELECT i FROM n");
    ExecRaw("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1), (2, 2), (3, 1)");
    ExecRaw("INSERT INTO korva_mat.estoque (codigo_almoxarifado, codigo_material) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70) SELECT 1 + i % 4, i FROM n");
    ExecRaw("INSERT INTO korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) SELECT 1 + i % 3, i % 65, 44950 + i % 90, i % 11 - 4.5 FROM n");
    ExecRaw("INSERT INTO korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) SELECT i % 62, 1 + i % 2, 44950 + i % 90, 1.25 * (i % 17) FROM n");

    const std::string statements[] = {
        "select t.sequencial_titulo_receber s, korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :d) v"
        "  from korva_fin.titulo_receber t union all select 999, korva_fin.pkg_titulo_receber.valor_atualizado(999, :d) from dual order by 1",
        "select t.sequencial_titulo_pagar s, korva_fin.pkg_titulo_pagar.valor_aberto(t.sequencial_titulo_pagar, :d) v"
        "  from korva_fin.titulo_pagar t order by 1",
        "select es.codigo_almoxarifado a, es.codigo_material m,"
        "       korva_mat.estoque_atual_almoxarifado(es.codigo_material, es.codigo_almoxarifado, :d) q,"
        "       korva_mat.custo_medio(es.codigo_material, :d, al.codigo_empresa) c"
        "  from korva_mat.estoque es left join korva_mat.almoxarifado al on al.codigo_almoxarifado = es.codigo_almoxarifado order by 1, 2",
    };
    for (const double d : {D - 60, D - 20, D, D + 45.5}) {
        for (const std::string& sql : statements) {
            SCOPED_TRACE(sql);
            session->State().Routines().Policy().SetCallsBeforeRead(kNever);
            const std::string oneByOne = Run(sql, {{"D", Day(d)}});
            session->State().Routines().Policy().SetCallsBeforeRead(5);
            const std::int64_t before = session->State().Routines().PassesMade();
            EXPECT_EQ(Run(sql, {{"D", Day(d)}}), oneByOne) << d - D;
            EXPECT_GT(session->State().Routines().PassesMade(), before);
            // And where the size of the tables decides.
            session->State().Routines().Policy().SetCallsBeforeRead(std::nullopt);
            EXPECT_EQ(Run(sql, {{"D", Day(d)}}), oneByOne) << d - D;
        }
    }
}

// Stock rows are valued group by group: their quantities warehouse by
// warehouse, their costs company by company. A statement over one group
// reads that one alone, the next statement at the date finds it read and
// reads the others; a database made before the group's index values them
// from one pass over all keys. Every way gives what the calls give.
TEST_F(Routines, StockRowsAreReadGroupByGroupOrWithoutTheIndexInOnePass)
{
    if (!Embedded())
        GTEST_SKIP() << "the routines' passes are the embedded server's";
    ExecRaw("INSERT INTO korva_mat.material (codigo_material) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) SELECT i FROM n");
    ExecRaw("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1), (2, 2), (3, 1), (5, 3)");
    ExecRaw("INSERT INTO korva_mat.estoque (codigo_almoxarifado, codigo_material) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) SELECT 1 + i % 5, i FROM n");
    ExecRaw("INSERT INTO korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) SELECT 1 + i % 4, i % 45, 44950 + i % 90, i % 13 - 5.25 FROM n");
    ExecRaw("INSERT INTO korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) SELECT i % 47, 1 + i % 4, 44950 + i % 90, 0.75 * (i % 19) FROM n");
    struct Case {
        const char* routine;
        const char* index;
        const char* oneGroup;
        std::int64_t groupsRead; // by the statement over one group and the one over all
    };
    const Case cases[] = {
        // Warehouse 4 has stock rows and no row of its own.
        {"korva_mat.estoque_atual_almoxarifado(es.codigo_material, es.codigo_almoxarifado, :d)", "movimento_estoque_almoxarifado",
         "es.codigo_almoxarifado = 2", 5},
        // Company 3 has no costs; warehouse 4's rows have no company.
        {"korva_mat.custo_medio(es.codigo_material, :d, al.codigo_empresa)", "custo_material_empresa", "al.codigo_empresa = 2", 3},
    };
    const db::ParamValues at{{"D", Day(D)}};
    auto state = [&]() -> SessionCore& { return Embedded()->State(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        session = database->Login(kUser, kPassword);
        const std::string select = std::string("select es.codigo_almoxarifado a, es.codigo_material m, ") + c.routine + " v"
                                   "  from korva_mat.estoque es left join korva_mat.almoxarifado al on al.codigo_almoxarifado = es.codigo_almoxarifado ";
        const std::string one = select + "where " + c.oneGroup + " order by 1, 2";
        const std::string all = select + "order by 1, 2";
        state().Routines().Policy().SetCallsBeforeRead(kNever);
        const std::string oneByOne = Run(one, at);
        const std::string allByOne = Run(all, at);
        state().Routines().Policy().SetCallsBeforeRead(3);
        std::int64_t built = state().Routines().PassesMade();
        EXPECT_EQ(Run(one, at), oneByOne);
        EXPECT_EQ(state().Routines().PassesMade(), built + 1);
        EXPECT_EQ(Run(all, at), allByOne);
        EXPECT_EQ(state().Routines().PassesMade(), built + c.groupsRead);

        ExecRaw(std::string("DROP INDEX korva_mat.") + c.index);
        session = database->Login(kUser, kPassword);
        state().Routines().Policy().SetCallsBeforeRead(3);
        built = state().Routines().PassesMade();
        EXPECT_EQ(Run(all, at), allByOne);
        EXPECT_EQ(state().Routines().PassesMade(), built + 1);
        state().Routines().Policy().SetCallsBeforeRead(std::nullopt);
    }
}

// A group read that fails halfway (here interrupted): a warehouse's stock
// or the material codes read after it, a company's costs. It leaves nothing
// behind for the session's next statements: they read again and give what
// the calls give.
TEST_F(Routines, AGroupReadThatFailsHalfwayLeavesNothingBehind)
{
    if (!Embedded())
        GTEST_SKIP() << "the routines' passes are the embedded server's";
    ExecRaw("INSERT INTO korva_mat.material (codigo_material) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT i FROM n");
    ExecRaw("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1)");
    ExecRaw("INSERT INTO korva_mat.estoque (codigo_almoxarifado, codigo_material) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) SELECT 1, i FROM n");
    ExecRaw("INSERT INTO korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT 1, 1 + i % 200, 44950 + i % 90, i % 7 - 2.5 FROM n");
    ExecRaw("INSERT INTO korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT 1 + i % 200, 1, 44950 + i % 90, 0.25 * (i % 37) FROM n");
    // The first call reads the group (20,000 rows); the stock's then reads
    // the material codes. Each way of failing must be seen to happen.
    struct Case {
        const char* routine;
        bool failsAfterTheRead; // else inside it
    };
    const Case cases[] = {
        {"korva_mat.estoque_atual_almoxarifado(es.codigo_material, es.codigo_almoxarifado, :d)", true},
        {"korva_mat.custo_medio(es.codigo_material, :d, al.codigo_empresa)", false},
    };
    const db::ParamValues at{{"D", Day(D)}};
    SessionCore& state = Embedded()->State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        const std::string sql = std::string("select sum(") + c.routine + ") v from korva_mat.estoque es"
                                "  join korva_mat.almoxarifado al on al.codigo_almoxarifado = es.codigo_almoxarifado";
        state.Routines().Policy().SetCallsBeforeRead(kNever);
        const std::string expected = Value(sql, at);
        // Interrupted a little later each time, until the statement runs through.
        state.Routines().Policy().SetCallsBeforeRead(0);
        struct Countdown { int left; };
        int failures[2] = {0, 0}; // inside the read, after it
        for (int ticks = 5;; ticks += 20) {
            SCOPED_TRACE(ticks);
            state.Routines().ForgetPasses();
            const std::int64_t built = state.Routines().PassesMade();
            Countdown countdown{ticks};
            sqlite3_progress_handler(state.Db(), 100, [](void* p) { return --static_cast<Countdown*>(p)->left <= 0 ? 1 : 0; }, &countdown);
            bool failed = false;
            try {
                Run(sql, at);
            } catch (const std::exception&) {
                failed = true;
            }
            sqlite3_progress_handler(state.Db(), 0, nullptr, nullptr);
            const bool read = state.Routines().PassesMade() > built;
            EXPECT_EQ(Value(sql, at), expected);
            if (!failed)
                break;
            ++failures[read ? 1 : 0];
        }
        EXPECT_GT(failures[c.failsAfterTheRead ? 1 : 0], 0);
    }
    state.Routines().Policy().SetCallsBeforeRead(std::nullopt);
}

// Within one statement a routine remembers its last answer (SQLite asks
// again for a column an outer filter names): calls in a row that differ in
// a single argument each get their own value, on both paths.
TEST_F(Routines, CallsOfOneStatementDifferingInOneArgumentGetTheirOwnValues)
{
    Rows("korva_fin.titulo_receber", "sequencial_titulo_receber, data_vencimento, valor_titulo, percentual_juros_mes",
         {{1, Day(45000), 1000, 3}, {2, Day(45000), 400, 0}});
    Rows("korva_fin.recebimento_titulo", "sequencial_titulo_receber, data, valor", {{1, Day(44995), 200}});
    Rows("korva_fin.titulo_pagar", "sequencial_titulo_pagar, valor_titulo", {{1, 500}, {2, 70}});
    Rows("korva_fin.pagamento_titulo", "sequencial_titulo_pagar, data, valor", {{1, Day(45000), 100}});
    Rows("korva_mat.material", "codigo_material", {{1}, {2}});
    Rows("korva_mat.almoxarifado", "codigo_almoxarifado, codigo_empresa", {{1, 1}, {2, 2}});
    Rows("korva_mat.movimento_estoque", "codigo_almoxarifado, codigo_material, data, quantidade",
         {{1, 1, Day(44990), 10}, {1, 1, Day(45000), -3}, {2, 1, Day(45000), 7}, {1, 2, Day(44990), 5}});
    Rows("korva_mat.custo_material", "codigo_material, codigo_empresa, data, custo_medio",
         {{1, 1, Day(44990), 5}, {1, 1, Day(45000), 6}, {1, 2, Day(44995), 9}, {2, 1, Day(44990), 4}});
    // Each routine with the arguments of row after row, one argument changed
    // at a time, inside a filter on its own value and in the column again.
    struct Case { const char* fn; std::vector<std::vector<double>> calls; };
    const Case cases[] = {
        {"korva_fin.pkg_titulo_receber.valor_atualizado", {{1, D - 10}, {1, D + 10}, {2, D + 10}, {2, D + 10}, {1, D + 10}}},
        {"korva_fin.pkg_titulo_pagar.valor_aberto", {{1, D - 1}, {1, D}, {2, D}, {1, D}}},
        {"korva_mat.custo_medio", {{1, D, 1}, {1, D, 2}, {1, D - 1, 2}, {1, D - 1, 1}, {2, D - 1, 1}}},
        {"korva_mat.estoque_atual_almoxarifado", {{1, 1, D}, {1, 2, D}, {1, 1, D - 1}, {2, 1, D - 1}, {2, 2, D - 1}}},
    };
    auto isDate = [](const std::string& fn, std::size_t i) {
        return fn.find("custo_medio") != std::string::npos ? i == 1 : fn.find("estoque") != std::string::npos ? i == 2 : i == 1;
    };
    BothPaths([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fn);
            std::string rows, expected = "V\n";
            db::ParamValues params;
            for (std::size_t r = 0; r < c.calls.size(); ++r) {
                std::string args;
                std::vector<Variant> one;
                for (std::size_t i = 0; i < c.calls[r].size(); ++i) {
                    const std::string name = "A" + std::to_string(r) + "_" + std::to_string(i);
                    args += (i ? ", :" : ":") + name;
                    params[name] = isDate(c.fn, i) ? Day(c.calls[r][i]) : Variant(c.calls[r][i]);
                    one.push_back(params[name]);
                }
                rows += (r ? " union all " : "") + std::string("select ") + std::to_string(r) + " n, " + c.fn + "(" + args + ") v from dual";
                const std::string v = one.size() == 2 ? Call(c.fn, {one[0], one[1]}) : Call(c.fn, {one[0], one[1], one[2]});
                if (v != "0" && !v.empty())
                    expected += v + "\n";
            }
            EXPECT_EQ(Run("select v from (" + rows + ") where v <> 0 order by n", params), expected);
        }
    }, true);
}

// A pass serves the later statements of the session at its date for as long
// as no row may have changed: one made by this session, or a commit of
// another session in between, is seen by the next statement.
TEST_F(Routines, APassServesTheNextStatementsUntilTheRowsChange)
{
    if (!Embedded())
        GTEST_SKIP() << "the routines' passes are the embedded server's";
    Session* session = Embedded();
    ExecRaw("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, valor_titulo) VALUES (1, 100), (2, 50)");
    ExecRaw("INSERT INTO korva_mat.material (codigo_material) VALUES (1), (2)");
    ExecRaw("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1)");
    ExecRaw("INSERT INTO korva_mat.estoque (codigo_almoxarifado, codigo_material) VALUES (1, 1), (1, 2)");
    ExecRaw("INSERT INTO korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) VALUES (1, 1, 44990, 3)");
    session->State().Routines().Policy().SetCallsBeforeRead(0);
    const std::string aberto = "select sum(korva_fin.pkg_titulo_pagar.valor_aberto(t.sequencial_titulo_pagar, :d)) v from korva_fin.titulo_pagar t";
    const std::string estoque = "select sum(korva_mat.estoque_atual_almoxarifado(es.codigo_material, es.codigo_almoxarifado, :d)) q from korva_mat.estoque es";
    const db::ParamValues at{{"D", Day(D)}};
    const db::ParamValues before{{"D", Day(D - 30)}};
    auto passes = [&] { return session->State().Routines().PassesMade(); };

    std::int64_t built = passes();
    EXPECT_EQ(Value(aberto, at), "150");
    EXPECT_EQ(Value(estoque, at), "3");
    EXPECT_EQ(passes(), built + 2);
    // The same date again, in other statements: the passes answer.
    EXPECT_EQ(Value(aberto, at), "150");
    EXPECT_EQ(Value("select korva_mat.estoque_atual_almoxarifado(1, 1, :d) q from dual", at), "3");
    EXPECT_EQ(passes(), built + 2);
    // Another date: a new pass, with what that date sees.
    EXPECT_EQ(Value(estoque, before), "0");
    EXPECT_EQ(passes(), built + 3);

    // A commit of another session between two statements.
    auto other = database->Login(kUser, kPassword);
    built = passes();
    EXPECT_EQ(Value(aberto, at), "150");
    other->Execute("insert into korva_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor) values (2, :d, 20)", at);
    other->Execute("insert into korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) values (1, 2, :d, 5)", at);
    EXPECT_EQ(Value(aberto, at), "130");
    EXPECT_EQ(Value(estoque, at), "8");
    EXPECT_GT(passes(), built + 1);
    // And this session's own: a row put in through it, then taken out
    // straight from the table, is seen both times.
    Exec("insert into korva_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor) values (1, :d, 100)", at);
    EXPECT_EQ(Value(aberto, at), "30");
    ExecRaw("DELETE FROM korva_fin.pagamento_titulo WHERE sequencial_titulo_pagar = 1");
    EXPECT_EQ(Value(aberto, at), "130");

    // A statement that changes rows answers call by call.
    built = passes();
    session->Execute("insert into korva.clausula_in (chave, numero) select 9, korva_fin.pkg_titulo_pagar.valor_aberto(t.sequencial_titulo_pagar, :d) from korva_fin.titulo_pagar t", at);
    EXPECT_EQ(passes(), built);
    EXPECT_EQ(Run("select numero from korva.clausula_in where chave = 9 order by numero"), "NUMERO\n30\n100\n");
    session->State().Routines().Policy().SetCallsBeforeRead(std::nullopt);
}

// When a routine stops answering call by call: from the sizes of its tables,
// asked only once the calls come in numbers and then kept, or where a test
// forces a path, at the call it names and without asking any size.
TEST(RoutinePolicy, ThresholdsComeFromTheSizesUnlessATestForcesThem)
{
    using routines::RoutinePolicy;
    constexpr std::int64_t kMin = RoutinePolicy::kMinCalls, kFew = RoutinePolicy::kFewCalls;
    constexpr std::int64_t kRowsPerCall = 10, kRowsPerLookup = 8;
    struct Case {
        std::optional<std::int64_t> forced;
        std::int64_t rows;     // every estimate of the case
        std::int64_t passAt;   // the call that makes the pass over every key
        int rowsAsked;         // by the pass's calls up to it
        std::int64_t groupsAt; // the call that starts the group reads
        std::int64_t perGroup; // calls of one group before its read
        std::int64_t lookups;  // single lookups before reading the table
    };
    const Case cases[] = {
        {std::nullopt, 1000, kMin, 1, kFew, kFew, 1000 / kRowsPerLookup},
        {std::nullopt, 400000, 400000 / kRowsPerCall, 1, kFew, 400000 / (kRowsPerCall * RoutinePolicy::kDensity), 400000 / kRowsPerLookup},
        {0, 400000, 0, 0, 0, 0, 0},
        {5, 400000, 5, 0, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced ? std::to_string(*c.forced) : "sizes, " + std::to_string(c.rows));
        RoutinePolicy policy;
        policy.SetCallsBeforeRead(c.forced);
        int asked = 0;
        auto rows = [&] {
            ++asked;
            return c.rows;
        };
        std::int64_t chosen = -1, call = 0;
        while (!policy.PassDue(call, chosen, kRowsPerCall, rows))
            ++call;
        EXPECT_EQ(call, c.passAt);
        EXPECT_EQ(asked, c.rowsAsked);
        // A pass made answers at once unless a test holds the calls back.
        std::int64_t held = 0, counted = 0;
        while (!policy.PassAnswers(counted))
            ++held;
        EXPECT_EQ(held, c.forced.value_or(0));
        EXPECT_EQ(counted, c.forced ? held + 1 : 0);

        call = 0;
        while (!policy.GroupReadsDue(call))
            ++call;
        EXPECT_EQ(call, c.groupsAt);
        std::int64_t perGroup = -1;
        EXPECT_EQ(policy.CallsBeforeGroupRead(perGroup, kRowsPerCall, rows), c.perGroup);
        EXPECT_EQ(policy.LookupsBeforeTable(kRowsPerLookup, rows), c.lookups);
    }
}

TEST_F(Routines, CompanyRightsAndCurrentCompany)
{
    EXPECT_EQ(Value("select korva.permissao_empresa(1) p from dual"), "1");
    EXPECT_EQ(Value("select korva.permissao_empresa(2) p from dual"), "1");
    EXPECT_EQ(Value("select korva.permissao_empresa(3) p from dual"), "0");
    // Asked row after row in one statement, and again after the rights changed.
    Rows("korva_fis.empresa", "codigo_empresa", {{1}, {2}, {3}});
    const std::string porLinha = "select e.codigo_empresa c, korva.permissao_empresa(e.codigo_empresa) p, korva.permissao_empresa(2) q"
                                 "  from korva_fis.empresa e, korva_fis.empresa f order by 1";
    EXPECT_EQ(Run(porLinha), "C\tP\tQ\n1\t1\t1\n1\t1\t1\n1\t1\t1\n2\t1\t1\n2\t1\t1\n2\t1\t1\n3\t0\t1\n3\t0\t1\n3\t0\t1\n");
    database->SetUser(kUser, kPassword, {3});
    EXPECT_EQ(Run(porLinha), "C\tP\tQ\n1\t0\t0\n1\t0\t0\n1\t0\t0\n2\t0\t0\n2\t0\t0\n2\t0\t0\n3\t1\t0\n3\t1\t0\n3\t1\t0\n");
    EXPECT_EQ(Value("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"), "1");
    session->Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {{"EMPRESA", Variant(7.0)}});
    EXPECT_EQ(Value("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"), "7");
    // Another session keeps its own company.
    auto other = database->Login(kUser, kPassword);
    EXPECT_EQ(RunOn(*other, "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"), "EMPRESA\n1\n");
}

TEST_F(Routines, NlsParametersChangeHowTextIsReadAndWritten)
{
    EXPECT_EQ(Value("select to_char(1.5) x from dual"), "1.5");
    EXPECT_EQ(Value("select to_number('2.5') x from dual"), "2.5");
    EXPECT_EQ(Value("select to_char(to_date('05-03-2024')) x from dual"), "05-03-2024");
    session->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;", {});
    EXPECT_EQ(Value("select to_char(1.5) x from dual"), "1,5");
    EXPECT_EQ(Value("select to_number('2,5') x from dual"), "2.5");
    EXPECT_THROW(Value("select to_number('2.5') x from dual"), EDatabaseError);
    EXPECT_EQ(Value("select to_char(to_date('05/03/2024 10:11:12')) x from dual"), "05/03/2024 10:11:12");
    EXPECT_EQ(Value("select to_char(1234.5, '9G999D99') x from dual"), " 1.234,50");
    if (Session* embedded = Embedded()) {
        EXPECT_EQ(embedded->State().nls.dateFormat, "DD/MM/YYYY HH24:MI:SS");
    }
}

TEST_F(Routines, MensagemErro)
{
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"ORA-00001: unique constraint (KORVA.PK) violated", "Já existe um registro com esta chave. Verifique os dados informados."},
        {"ORA-02291: integrity constraint violated - parent key not found", "Registro relacionado não encontrado: a chave informada não existe no cadastro de origem."},
        {"ORA-00942: table or view does not exist", "Tabela ou objeto do banco de dados não encontrado."},
        {"ORA-04043: object X does not exist", "Tabela ou objeto do banco de dados não encontrado."},
        {"ORA-01031: insufficient privileges", "Usuário sem permissão para executar esta operação."},
        {"ORA-01722: invalid number", "Número inválido."},
        {"ORA-01653: sem espaço para gravar no banco de dados (database or disk is full)",
         "Sem espaço para gravar no banco de dados: libere espaço em disco e tente de novo."},
        {"ORA-29275: o texto contém bytes que não formam caracteres válidos (invalid byte sequence)",
         "O texto contém caracteres inválidos para o banco de dados."},
        {"ORA-01858: a non-numeric character was found", "Data inválida."},
        {"ORA-01861: literal does not match format string", "Data inválida."},
        {"ORA-01843: not a valid month", "Data inválida."},
        {"ORA-03113: end-of-file on communication channel", "A conexão com o banco de dados foi perdida. Entre novamente no sistema."},
        {"ORA-03114: not connected to ORACLE", "A conexão com o banco de dados foi perdida. Entre novamente no sistema."},
        {"ORA-01012: not logged on", "A conexão com o banco de dados foi perdida. Entre novamente no sistema."},
        {"ORA-20001: Saldo insuficiente para a baixa.\nORA-06512: at line 1", "Saldo insuficiente para a baixa."},
        {"ORA-20999: Mensagem própria", "Mensagem própria"},
        {"ORA-06550: line 1, column 7: PLS-00201", "ORA-06550: line 1, column 7: PLS-00201"},
        {"Um erro qualquer", "Um erro qualquer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", Variant(c.text)}}), c.message) << c.text;
}

TEST_F(Routines, PostingInconsistencies)
{
    const char* add = "BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia(:e, :d, :c, :esp, :doc, :descr); END;";
    session->Execute(add, {{"E", Variant(1.0)}, {"D", Variant(TDateTime(D))}, {"C", Variant(10.0)}, {"ESP", Variant("NF")}, {"DOC", Variant("123")}, {"DESCR", Variant("Conta não encontrada")}});
    session->Execute(add, {{"E", Variant(1.0)}, {"D", Variant(TDateTime(D + 1))}, {"C", Variant(11.0)}, {"ESP", Variant("DP")}, {"DOC", Variant("124")}, {"DESCR", Variant("Histórico ausente")}});
    EXPECT_EQ(Pending(), 2u);
    // The online posting fails with its marker; the pending rows stay.
    try {
        session->Execute("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.simula_erro_ctb('falhou'); END;", {});
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("CTB_ONLINE"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Pending(), 2u);
    session->Execute("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", {});
    EXPECT_TRUE(Pending() == 0);
    EXPECT_EQ(Run("select codigo_empresa, data, chave, especie, documento, substr(descricao_erro, 1, 250) descricao from korva_fis.inconsistencia_contabilizacao i order by i.data, i.especie"),
              "CODIGO_EMPRESA\tDATA\tCHAVE\tESPECIE\tDOCUMENTO\tDESCRICAO\n"
              "1\t2023-03-15 00:00:00\t10\tNF\t123\tConta não encontrada\n"
              "1\t2023-03-16 00:00:00\t11\tDP\t124\tHistórico ausente\n");
    session->Execute(add, {{"E", Variant(1.0)}, {"D", Variant(TDateTime(D))}, {"C", Variant(12.0)}, {"ESP", Variant("NF")}, {"DOC", Variant("125")}, {"DESCR", Variant("x")}});
    session->Execute("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;", {});
    EXPECT_TRUE(Pending() == 0);
    EXPECT_EQ(Value("select count(*) n from korva_fis.inconsistencia_contabilizacao"), "0");
}

} // namespace
