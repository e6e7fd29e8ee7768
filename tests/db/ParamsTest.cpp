#include "platform/core/Exception.h"
#include "tests/support/DbFixture.h"

using namespace korva;
using namespace korva::db;
using namespace korva::test;

namespace {

std::vector<std::string> NamesOf(Query& q)
{
    std::vector<std::string> names;
    for (int i = 0; i < q.GetParams().Count(); ++i)
        names.push_back(q.GetParams()[i].Name());
    return names;
}

} // namespace

TEST(Params, ParsedFromTheStatementText)
{
    struct Case { const char* sql; std::vector<std::string> names; };
    const Case cases[] = {
        {"select * from t where a = :a and b = :B_2", {"a", "B_2"}},
        {"select :x, :X, :x from dual", {"x"}},                               // one param per name
        {"where d >= :Inicio and d <= :FIM or d = :inicio", {"Inicio", "FIM"}}, // first spelling kept
        {"values (:1, :2, :1)", {"1", "2"}},
        {"where a = ':lit' and b = :b", {"b"}},
        {"where a = 'it''s :no' and b = :yes", {"yes"}},
        {"where a = '''' || :p || ''''", {"p"}},
        {"select \":quoted\" from t where c = :c", {"c"}},
        {"select 1 /* :comment\n :still */ from t where c = :c", {"c"}},
        {"select 1 -- :comment\nfrom t where c = :c", {"c"}},
        {"select 1 -- :comment\rfrom t where c = :c", {"c"}},
        {"select x::int, y from t where z = :z", {"z"}},
        {"BEGIN v := 1; :out := v; END;", {"out"}},
        {"to_char(d, 'HH24:MI:SS') = :hora", {"hora"}},
        {"select : a from t", {}},
        {"select a from t where b = :b", {"b"}},
        {"where x = :last", {"last"}},
        {"where x = 'unterminated :x", {}},
        {"/* unterminated :x", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Query q;
        q.SetSQLText(c.sql);
        EXPECT_EQ(NamesOf(q), c.names) << c.sql;
    }
}

TEST(Params, NamesAcrossLinesAndByNameWithoutRegardToCase)
{
    Query q;
    q.AddSQL("select * from t");
    q.AddSQL("where empresa = :Empresa");
    q.AddSQL("  and data <= :data and :EMPRESA > 0");
    EXPECT_EQ(NamesOf(q), (std::vector<std::string>{"Empresa", "data"}));
    EXPECT_EQ(&q.ParamByName("EMPRESA"), &q.ParamByName("empresa"));
    EXPECT_EQ(q.GetParams().FindParam("nothing"), nullptr);
    try {
        q.ParamByName("nothing");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Parameter 'nothing' not found");
    }
}

TEST(Params, ChangingTheTextKeepsTheValuesOfNamesThatRemain)
{
    Query q;
    q.SetSQLText("where a = :a and b = :b");
    q.ParamByName("a").SetAsInteger(5);
    q.ParamByName("b").SetAsString("x");
    q.SetSQLText("where A = :A and c = :c");
    EXPECT_EQ(NamesOf(q), (std::vector<std::string>{"A", "c"}));
    EXPECT_EQ(q.ParamByName("a").Value(), Variant::FromInteger(5));
    EXPECT_EQ(q.ParamByName("a").DataType(), FieldType::Integer);
    EXPECT_TRUE(q.ParamByName("c").Value().IsEmpty());
    q.SetSQLText("where b = :b");
    EXPECT_TRUE(q.ParamByName("b").Value().IsEmpty()); // "b" went away in between
}

TEST(Params, TypesFromTheSettersAndFromVariants)
{
    Param p("p");
    EXPECT_EQ(p.DataType(), FieldType::Unknown);
    EXPECT_TRUE(p.IsNull());
    struct Case { std::function<void(Param&)> set; FieldType type; VarKind kind; };
    const Case cases[] = {
        {[](Param& x) { x.SetAsFloat(1.5); }, FieldType::Float, VarKind::Double},
        {[](Param& x) { x.SetAsDateTime(EncodeDate(2024, 1, 5)); }, FieldType::DateTime, VarKind::Date},
        {[](Param& x) { x.SetAsInteger(3); }, FieldType::Integer, VarKind::Integer},
        {[](Param& x) { x.SetAsString("abc"); }, FieldType::String, VarKind::String},
        {[](Param& x) { x.SetValue(Variant(2.5)); }, FieldType::Float, VarKind::Double},
        {[](Param& x) { x.SetValue(Variant::FromSmallInt(2)); }, FieldType::Integer, VarKind::SmallInt},
        {[](Param& x) { x.SetValue(Variant(EncodeDate(2024, 2, 1))); }, FieldType::DateTime, VarKind::Date},
        {[](Param& x) { x.SetValue(Variant("t")); }, FieldType::String, VarKind::String},
    };
    for (const auto& c : cases) {
        Param x("x");
        c.set(x);
        EXPECT_EQ(x.DataType(), c.type);
        EXPECT_EQ(x.Value().Kind(), c.kind);
        EXPECT_FALSE(x.IsNull());
        x.Clear();
        EXPECT_TRUE(x.IsNull());
        EXPECT_TRUE(x.Value().IsNull());
        EXPECT_EQ(x.DataType(), c.type); // clearing keeps the type
    }
}

TEST_F(DbFixture, EveryBindReachesTheDriverOnceUnderItsUpperCaseName)
{
    const std::string sql = "select * from t where e = :empresa and d = :Data and f = :flag and n = :nome and e2 = :EMPRESA and z = :z";
    Rows(sql, {Col("X", FieldType::Float)}, {});
    Query q;
    q.SetSQLText(sql);
    q.ParamByName("EMPRESA").SetAsFloat(2);
    q.ParamByName("data").SetAsDateTime(EncodeDateTime(2024, 3, 31, 23, 59, 59));
    q.ParamByName("flag").SetAsInteger(1);
    q.ParamByName("nome").SetAsString("Matriz");
    q.ParamByName("z").Clear();
    q.Open();

    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_EQ(driver.sent[0].sql, sql);
    const ParamValues expected = {
        {"EMPRESA", Variant::FromDouble(2)},
        {"DATA", Variant::FromDate(EncodeDateTime(2024, 3, 31, 23, 59, 59))},
        {"FLAG", Variant::FromInteger(1)},
        {"NOME", Variant::FromString("Matriz")},
        {"Z", Variant::Null()},
    };
    EXPECT_EQ(driver.sent[0].params, expected);
    for (const auto& [name, value] : driver.sent[0].params)
        EXPECT_EQ(value.Kind(), expected.at(name).Kind()) << name;
}

TEST_F(DbFixture, AParamWithoutValueStopsTheStatementBeforeTheServer)
{
    Dml("delete t where a = :a and b = :b");
    for (bool exec : {false, true}) {
        Query q;
        q.SetSQLText("delete t where a = :a and b = :b");
        q.ParamByName("a").SetAsInteger(1);
        try {
            exec ? q.ExecSQL() : q.Open();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "No value for parameter 'b'");
        }
    }
    EXPECT_TRUE(driver.sent.empty());
}

TEST_F(DbFixture, StatementTextIsTheLinesJoinedWithLineFeeds)
{
    Dml("delete t\nwhere a = 1\n");
    Query q;
    q.SetSQL({"delete t", "where a = 1", ""});
    EXPECT_EQ(q.SQLText(), "delete t\nwhere a = 1\n");
    q.ExecSQL();
    EXPECT_EQ(driver.sent.at(0).sql, "delete t\nwhere a = 1\n");

    q.SetSQLText("a\r\nb\rc\nd");
    EXPECT_EQ(q.SQL(), (std::vector<std::string>{"a", "b", "c", "d"}));
    q.InsertSQL(0, "first");
    q.DeleteSQL(2);
    EXPECT_EQ(q.SQLText(), "first\na\nc\nd");
    EXPECT_THROW(q.DeleteSQL(9), EDatabaseError);
    EXPECT_THROW(q.InsertSQL(-1, "x"), EDatabaseError);
    q.ClearSQL();
    EXPECT_TRUE(q.SQL().empty());

    // A blank statement never reaches the server.
    q.SetSQL({"", "  "});
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    EXPECT_EQ(driver.sent.size(), 1u);
}

TEST_F(DbFixture, EveryChangeOfTheTextClosesTheQuery)
{
    const std::string sql = "select * from t where a = :a";
    Rows(sql, {Col("A", FieldType::Float)}, {{1.0}});
    const std::pair<const char*, std::function<void(Query&)>> changes[] = {
        {"SetSQL", [&](Query& q) { q.SetSQL({sql}); }},
        {"SetSQLText", [&](Query& q) { q.SetSQLText(sql); }},
        {"AddSQL", [](Query& q) { q.AddSQL(""); }},
        {"InsertSQL", [](Query& q) { q.InsertSQL(0, "-- note"); }},
        {"DeleteSQL", [](Query& q) { q.DeleteSQL(0); }},
        {"ClearSQL", [](Query& q) { q.ClearSQL(); }},
    };
    for (const auto& [what, change] : changes) {
        Query q;
        q.SetSQLText(sql);
        q.ParamByName("a").SetAsFloat(4);
        q.Open();
        ASSERT_TRUE(q.Active());
        change(q);
        EXPECT_FALSE(q.Active()) << what;
        if (q.GetParams().FindParam("a") != nullptr) {
            EXPECT_EQ(q.ParamByName("a").Value(), Variant(4.0)) << what;
        }
    }
}
