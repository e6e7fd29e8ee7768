/*
 * Drives Query and its Field objects through a scripted driver: a result or an error is registered
 * under an SQL text, then a query opened with that same text is checked against it. The script has
 * to be in place before Open or ExecSQL runs. Fields stay attached to their query and read
 * whichever row is current, so the checks mix navigation with reads through the same field. The
 * driver's own counters (rows read, statements sent, live cursors) show what the query did behind
 * its interface.
 */
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "tests/support/DbFixture.h"

using namespace korva;
using namespace korva::db;
using namespace korva::test;

namespace {

// Each text is also the key its result is registered under, so the tests pass these constants to
// SetSQLText instead of retyping the SQL.
const char* kTypes = "select * from tipos";
const char* kThree = "select n from tres";
const char* kEmpty = "select n from vazio";

} // namespace

class QueryTest : public DbFixture {
protected:
    // Google Test calls only the most derived SetUp, so the base one is called by hand, before any
    // result is registered.
    void SetUp() override
    {
        DbFixture::SetUp();
        // One ordinary row, one with edge values (negative numbers, a leap day, empty text) and
        // one entirely null. Some values deliberately differ from their column's type: CODIGO gets
        // the double 42.0 and Misto, a Float, gets the text "2,5". The blob is given its length,
        // 6, because a string built from the bare literal would stop at the embedded zero byte.
        Rows(kTypes,
             {Col("VALOR", FieldType::Float), Col("DATA", FieldType::DateTime), Col("NOME", FieldType::String),
              Col("CODIGO", FieldType::Integer), Col("LOGO", FieldType::Blob), Col("Misto", FieldType::Float)},
             {
                 {Variant(1234.5), Variant(EncodeDate(2024, 1, 5)), Variant("Matriz"), Variant(42.0),
                  Variant::FromBlob(std::string("\x89PNG\0x", 6)), Variant("2,5")},
                 {Variant(-0.25), Variant(EncodeDateTime(2024, 2, 29, 13, 45, 0)), Variant(""), Variant(-7.0),
                  Variant::Null(), Variant::Null()},
                 {Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()},
             });
        // N equals the row's position, so reading N also tells which row is current. Three rows
        // give a first, a middle and a last one.
        Rows(kThree, {Col("N", FieldType::Float)}, {{1.0}, {2.0}, {3.0}});
        Rows(kEmpty, {Col("N", FieldType::Float)}, {});
    }
};

TEST_F(QueryTest, ReadsEveryTypeOfField)
{
    Query q;
    q.SetSQLText(kTypes);
    q.Open();
    ASSERT_EQ(q.FieldCount(), 6);
    // The names are asked for in mixed case because lookup ignores case, while FieldName returns
    // the column's own spelling. The references are taken once and used on all three rows: moving
    // the query changes what they read, not the objects.
    Field& valor = q.FieldByName("valor");
    Field& data = q.FieldByName("Data");
    Field& nome = q.FieldByName("NOME");
    Field& codigo = q.FieldByName("codigo");
    Field& logo = q.FieldByName("LOGO");
    Field& misto = q.FieldByName("MISTO");
    EXPECT_EQ(valor.DataType(), FieldType::Float);
    EXPECT_EQ(data.DataType(), FieldType::DateTime);
    EXPECT_EQ(nome.DataType(), FieldType::String);
    EXPECT_EQ(codigo.DataType(), FieldType::Integer);
    EXPECT_EQ(logo.DataType(), FieldType::Blob);
    EXPECT_EQ(misto.FieldName(), "Misto");
    EXPECT_EQ(&q.Fields(2), &nome);
    EXPECT_EQ(nome.Index(), 2);
    EXPECT_EQ(q.FindField("nothing"), nullptr);
    EXPECT_EQ(q.FindField("LoGo"), &logo);

    // First row.
    EXPECT_DOUBLE_EQ(valor.AsFloat(), 1234.5);
    EXPECT_EQ(valor.AsInteger(), 1234); // rounds half to even
    EXPECT_EQ(valor.AsString(), "1234,5");
    EXPECT_EQ(valor.DisplayText(), "1234,5");
    valor.SetDisplayFormat("#,##0.00"); // shown with the regional separators; the value stays
    EXPECT_EQ(valor.DisplayText(), "1.234,50");
    EXPECT_EQ(valor.AsString(), "1234,5");
    valor.SetDisplayFormat("");
    EXPECT_EQ(valor.AsVariant().Kind(), VarKind::Double);
    EXPECT_EQ(data.AsDateTime(), EncodeDate(2024, 1, 5));
    // A value at midnight shows its date alone; the second row, at 13:45, shows date and time.
    EXPECT_EQ(data.DisplayText(), "05/01/2024");
    EXPECT_EQ(data.AsVariant().Kind(), VarKind::Date);
    EXPECT_EQ(nome.AsString(), "Matriz");
    EXPECT_EQ(nome.DisplayText(), "Matriz");
    EXPECT_EQ(codigo.AsInteger(), 42);
    // The driver delivered 42.0 as a double; the field hands it out as an integer because the
    // column's type decides.
    EXPECT_EQ(codigo.AsVariant(), Variant::FromInteger(42));
    EXPECT_EQ(codigo.DisplayText(), "42");
    EXPECT_EQ(logo.AsString(), std::string("\x89PNG\0x", 6));
    EXPECT_EQ(logo.AsVariant().Kind(), VarKind::Blob);
    EXPECT_EQ(logo.DisplayText(), "(BLOB)"); // bytes are not shown as text
    EXPECT_DOUBLE_EQ(misto.AsFloat(), 2.5); // text from the server read as the field's type
    EXPECT_EQ(misto.AsVariant(), Variant(2.5));
    for (Field* f : {&valor, &data, &nome, &codigo, &logo, &misto})
        EXPECT_FALSE(f->IsNull()) << f->FieldName();

    q.Next();
    EXPECT_EQ(valor.DisplayText(), "-0,25");
    EXPECT_EQ(data.DisplayText(), "29/02/2024 13:45:00");
    EXPECT_EQ(data.AsString(), "29/02/2024 13:45:00");
    EXPECT_EQ(codigo.AsInteger(), -7);
    // Empty text here and null in the next row both read as "", so AsString alone cannot tell them
    // apart.
    EXPECT_EQ(nome.AsString(), "");

    // On nulls, typed reads do not throw but give the type's zero or empty value; IsNull and
    // AsVariant are what reveal the null.
    q.Next();
    for (Field* f : {&valor, &data, &nome, &codigo, &logo, &misto}) {
        EXPECT_TRUE(f->IsNull()) << f->FieldName();
        EXPECT_EQ(f->AsFloat(), 0.0);
        EXPECT_EQ(f->AsInteger(), 0);
        EXPECT_EQ(f->AsString(), "");
        EXPECT_EQ(f->AsDateTime(), TDateTime());
        EXPECT_EQ(f->DisplayText(), "");
        EXPECT_TRUE(f->AsVariant().IsNull());
    }

    // FindField answered nullptr for a missing name, while FieldByName throws and names it. FAIL
    // returns from the test without throwing, so the handler below cannot swallow it.
    try {
        q.FieldByName("Ausente");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'Ausente' not found");
    }
    // Six columns have indexes 0 to 5, so 6 is the first one out of range.
    EXPECT_THROW(q.Fields(6), EDatabaseError);
}

TEST_F(QueryTest, DisplayUsesTheModuleDecimalSeparator)
{
    Query q;
    q.SetSQLText(kTypes);
    q.Open();
    // This has to be a copy, not a reference, or the restore below would assign the changed
    // settings to themselves. The check in between is an EXPECT, so a failure still reaches the
    // restore. Both reads are of the same row, which shows that the text is formatted at each call
    // and not kept from Open.
    const FormatSettings saved = Settings();
    Settings().decimalSeparator = '.';
    EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "1234.5");
    Settings() = saved;
    EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "1234,5");
}

TEST_F(QueryTest, ClosedQueryRefusesReadsAndEmptyResultReadsAsNull)
{
    Query q;
    q.SetSQLText(kThree);
    q.Open();
    // Held across Close on purpose: the object outlives the open state, and reading through it
    // must raise the closed-dataset error.
    Field& n = q.FieldByName("N");
    q.Close();
    try {
        n.AsFloat();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on a closed dataset");
    }
    EXPECT_THROW(n.IsNull(), EDatabaseError);
    EXPECT_THROW(q.Next(), EDatabaseError);
    EXPECT_THROW(q.RecordCount(), EDatabaseError);
    // Not everything refuses on a closed query: IsEmpty and RecNo still answer, with the same
    // values an open but empty result gives.
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecNo(), 0);

    // Reopening with the same columns keeps the field objects.
    q.Open();
    // Compares addresses, not values: a reference taken before Close is still the query's field
    // after Open.
    EXPECT_EQ(&q.FieldByName("n"), &n);
    EXPECT_EQ(n.AsFloat(), 1.0);

    // An empty result is open, with its columns known, but it has no current row. Bof and Eof are
    // both true, reads give null, and a write throws because there is no row to hold it.
    Query e;
    e.SetSQLText(kEmpty);
    e.Open();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(e.Eof());
    EXPECT_TRUE(e.Bof());
    EXPECT_EQ(e.RecNo(), 0);
    EXPECT_EQ(e.RecordCount(), 0);
    EXPECT_TRUE(e.FieldByName("N").IsNull());
    EXPECT_EQ(e.FieldByName("N").AsFloat(), 0.0);
    EXPECT_THROW(e.FieldByName("N").SetAsFloat(1), EDatabaseError);
}

TEST_F(QueryTest, AfterOpenRunsWithTheFirstRowCurrent)
{
    Query q;
    q.SetSQLText(kThree);
    int runs = 0;
    // The handler runs inside Open, when exactly one row has been fetched and is current, so it
    // can already read fields.
    q.AfterOpen = [&](Query& self) {
        ++runs;
        EXPECT_TRUE(self.Active());
        EXPECT_TRUE(self.Bof());
        EXPECT_FALSE(self.Eof());
        EXPECT_EQ(self.RecNo(), 1);
        EXPECT_EQ(self.FetchedCount(), 1);
        EXPECT_EQ(self.FieldByName("N").AsInteger(), 1);
    };
    q.Open();
    q.Open(); // already open: nothing runs again
    EXPECT_EQ(runs, 1);

    // Closed first because Open on an open query does nothing, and the new handler would never
    // run.
    q.Close();
    q.AfterOpen = [](Query&) { throw EDatabaseError("ORA-20001: falha"); };
    try {
        q.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-20001: falha");
    }
    // An error from the handler leaves Open but does not undo it: the query stays open on its
    // first row. A failing first fetch, tested further down, leaves it closed instead.
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

TEST_F(DbFixture, RowsAreFetchedOnDemand)
{
    ScriptedResult million;
    million.columns = {Col("N", FieldType::Float), Col("X", FieldType::String)};
    // The result is given by a row count instead of a list. The checks expect N to be the row
    // number and X to be null.
    million.virtualRows = 1'000'000;
    driver.script["select n, x from milhao"] = million;

    Query q;
    q.SetSQLText("select n, x from milhao");
    q.Open();
    // Open fetches one row and no more. FetchedCount is the query's figure and rowsRead the
    // driver's; comparing them shows that no row is asked for twice.
    EXPECT_EQ(q.FetchedCount(), 1);
    EXPECT_EQ(driver.rowsRead, 1);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);

    q.Next();
    q.Next();
    EXPECT_EQ(q.FetchedCount(), 3);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
    q.First();
    EXPECT_EQ(q.FetchedCount(), 3); // going back reads the query's own rows
    EXPECT_EQ(driver.rowsRead, 3);

    // Counting is what forces the remaining rows in, taking the fetched count from 3 to a million.
    // The later Last then needs nothing more from the driver.
    EXPECT_EQ(q.RecordCount(), 1'000'000);
    EXPECT_EQ(q.FetchedCount(), 1'000'000);
    EXPECT_EQ(q.RecNo(), 1); // counting does not move
    q.Last();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1'000'000);
    EXPECT_TRUE(q.FieldByName("X").IsNull());
    EXPECT_EQ(driver.rowsRead, 1'000'000);

    q.Close();
    EXPECT_EQ(q.FetchedCount(), 0);
}

// Forward-only: every row comes once, in order, and going back is refused
// instead of reading rows that are no longer kept.
TEST_F(QueryTest, ForwardOnlyReadsEachRowOnceAndRefusesToGoBack)
{
    Query q;
    q.SetUniDirectional(true);
    q.SetSQLText(kThree);
    q.Open();
    q.First(); // still on the first row: allowed
    std::vector<int> seen;
    // The loop ends when Next on row 3 finds nothing further: Eof turns true but the position
    // stays at 3.
    for (; !q.Eof(); q.Next())
        seen.push_back(q.FieldByName("N").AsInteger());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3); // the current row stays readable
    q.FieldByName("N").SetAsInteger(30);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 30);
    // From row 3 each of these would go back. They throw, and the position checked afterwards is
    // unchanged.
    EXPECT_THROW(q.Prior(), EDatabaseError);
    EXPECT_THROW(q.First(), EDatabaseError);
    EXPECT_THROW(q.SetRecNo(1), EDatabaseError);
    EXPECT_EQ(q.RecNo(), 3);

    // Reopening starts again from the first row; Last keeps only the last.
    q.Close();
    q.Open();
    // Setting the record number is allowed here because it goes forward, from 1 to 2; from row 3
    // the same call with 1 was refused.
    q.SetRecNo(2);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
    q.Last();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
    EXPECT_THROW(q.MoveBy(-1), EDatabaseError);
}

TEST_F(QueryTest, NavigationFollowsTheUsualDataSetRules)
{
    // The columns are the call, its argument, then the state expected after it; the steps run in
    // order on one query, so each depends on the one before. Moving onto an end row does not raise
    // its flag, running past it does: Next from 2 to 3 leaves eof false and the following Next
    // sets it. First and Last set theirs at once. MoveBy returns the rows really moved: 5 from row
    // 1 stops at 3, giving 2 and eof, while 2 from row 1 lands on 3 with eof false. A record
    // number out of range, 9, is ignored.
    struct Step { const char* op; int arg; int recNo; bool bof; bool eof; int moved; };
    const Step steps[] = {
        {"Open", 0, 1, true, false, 0},
        {"Next", 0, 2, false, false, 0},
        {"Next", 0, 3, false, false, 0},
        {"Next", 0, 3, false, true, 0},
        {"Next", 0, 3, false, true, 0},
        {"Prior", 0, 2, false, false, 0},
        {"Prior", 0, 1, false, false, 0},
        {"Prior", 0, 1, true, false, 0},
        {"Prior", 0, 1, true, false, 0},
        {"Last", 0, 3, false, true, 0},
        {"Prior", 0, 2, false, false, 0},
        {"First", 0, 1, true, false, 0},
        {"MoveBy", 5, 3, false, true, 2},
        {"MoveBy", -1, 2, false, false, -1},
        {"MoveBy", -5, 1, true, false, -1},
        {"MoveBy", -1, 1, true, false, 0},
        {"MoveBy", 2, 3, false, false, 2},
        {"MoveBy", 0, 3, false, false, 0},
        {"RecNo", 2, 2, false, false, 0},
        {"RecNo", 9, 2, false, false, 0},
    };
    Query q;
    q.SetSQLText(kThree);
    int i = 0;
    for (const auto& s : steps) {
        // A std::string, so that the comparisons below look at the text and not at pointers.
        const std::string op = s.op;
        int moved = 0;
        if (op == "Open") q.Open();
        else if (op == "Next") q.Next();
        else if (op == "Prior") q.Prior();
        else if (op == "First") q.First();
        else if (op == "Last") q.Last();
        else if (op == "MoveBy") moved = q.MoveBy(s.arg);
        else if (op == "RecNo") q.SetRecNo(s.arg);
        // Added to any failure until the end of this pass; the number is the step's index in the
        // table, from 0.
        SCOPED_TRACE("step " + std::to_string(i++) + " " + op + " " + std::to_string(s.arg));
        EXPECT_EQ(q.RecNo(), s.recNo);
        EXPECT_EQ(q.Bof(), s.bof);
        EXPECT_EQ(q.Eof(), s.eof);
        EXPECT_EQ(moved, s.moved);
        // Position and data are checked apart: a right RecNo over the wrong row would show here.
        EXPECT_EQ(q.FieldByName("N").AsInteger(), s.recNo);
    }
}

TEST_F(QueryTest, NavigationOverAnEmptyResult)
{
    Query q;
    q.SetSQLText(kEmpty);
    q.Open();
    // The moves run one after another on the same query, so each also starts from what the
    // previous one left. None may throw or clear either flag.
    const std::function<void()> moves[] = {[&] { q.Next(); }, [&] { q.Prior(); }, [&] { q.First(); },
                                           [&] { q.Last(); }, [&] { q.MoveBy(3); }, [&] { q.SetRecNo(1); }};
    for (const auto& move : moves) {
        move();
        EXPECT_TRUE(q.Bof());
        EXPECT_TRUE(q.Eof());
        EXPECT_EQ(q.RecNo(), 0);
        EXPECT_TRUE(q.IsEmpty());
    }
}

TEST_F(QueryTest, EditsStayInTheQueryCopyOfTheRow)
{
    Query q;
    q.SetSQLText(kTypes);
    q.Open();
    // Taken after Open, so that whatever opening sent is not counted as coming from the edits.
    const auto sentBefore = driver.sent.size();

    q.FieldByName("VALOR").SetAsFloat(99.5);
    q.FieldByName("NOME").SetAsString("Filial");
    q.FieldByName("DATA").SetAsDateTime(EncodeDate(2023, 12, 31));
    q.FieldByName("CODIGO").SetAsInteger(8);
    q.FieldByName("Misto").SetAsString("3,25"); // text on a number field is read as a number
    q.FieldByName("LOGO").Clear();
    q.Next();
    // The value is converted to the field's type: integer 5 becomes 5.0 on a Float, and 1.5
    // becomes the text "1,5" on a String.
    q.FieldByName("VALOR").SetValue(Variant::FromInteger(5));
    q.FieldByName("NOME").SetValue(Variant(1.5));
    // Both rows are left and visited again before being checked, so the edits must be kept with
    // their rows and not just in the fields.
    q.Prior();

    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 99.5);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Filial");
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), EncodeDate(2023, 12, 31));
    EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 8);
    EXPECT_EQ(q.FieldByName("Misto").AsVariant(), Variant(3.25));
    EXPECT_TRUE(q.FieldByName("LOGO").IsNull());
    q.Next();
    EXPECT_EQ(q.FieldByName("VALOR").AsVariant(), Variant(5.0));
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "1,5");
    EXPECT_EQ(driver.sent.size(), sentBefore); // nothing went to the server

    // A value the field cannot hold leaves the row alone.
    EXPECT_THROW(q.FieldByName("VALOR").SetAsString("abc"), EConvertError);
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 5.0);
    // Empty text on a number field is not a conversion error like "abc": it makes the value null,
    // not zero.
    q.FieldByName("VALOR").SetAsString("");
    EXPECT_TRUE(q.FieldByName("VALOR").IsNull());

    // Reopening reads the driver's rows again, so the edits are gone.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 1234.5);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Matriz");
}

TEST_F(DbFixture, ServerErrorsArriveUnchangedAndTheQueryStaysClosed)
{
    Fails("select * from nada", "ORA-00942: table or view does not exist");
    Query q;
    q.SetSQLText("select * from nada");
    try {
        q.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-00942: table or view does not exist");
    }
    EXPECT_FALSE(q.Active());
    // The failure is registered for the text, so running it as a command raises it too.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
}

TEST_F(DbFixture, ExecSqlReportsRowsAffectedAndOpenNeedsRows)
{
    Dml("delete korva.clausula_in where chave = :chave", 4);
    Query q;
    q.SetSQLText("delete korva.clausula_in where chave = :chave");
    q.ParamByName("chave").SetAsInteger(1);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 4);
    EXPECT_FALSE(q.Active());
    // The parameter was set as "chave" but is sent under its upper-case name.
    EXPECT_EQ(driver.sent.at(0).params.at("CHAVE"), Variant::FromInteger(1));

    // The statement yields no rows, so Open throws and the query remains closed, although ExecSQL
    // accepted the same text.
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(q.Active());
}

TEST_F(DbFixture, RepeatedColumnNamesGetASuffix)
{
    Rows("select a.n, b.n, c.n_1 from x", {Col("N", FieldType::Float), Col("N", FieldType::Float), Col("N_1", FieldType::Float)},
         {{1.0, 2.0, 3.0}});
    Query q;
    q.SetSQLText("select a.n, b.n, c.n_1 from x");
    q.Open();
    EXPECT_EQ(q.Fields(0).FieldName(), "N");
    // The suffix is the occurrence number, so the second N becomes N_2. With _1 it would have
    // clashed with the third column, whose own name is N_1.
    EXPECT_EQ(q.Fields(1).FieldName(), "N_2");
    EXPECT_EQ(q.Fields(2).FieldName(), "N_1");
    EXPECT_EQ(q.FieldByName("N_2").AsInteger(), 2);
}

// A fetch that fails, on the first row or a later one, whether the row cannot
// be fetched at all or fails halfway through its columns.
struct FetchFailure {
    const char* name;
    // Counted from 1; 0 means that no fetch fails, which is how the first-row test lifts the
    // failure.
    std::int64_t row;
    int column;      // -1: the fetch itself fails
    int rowsInTheEnd; // once the cursor goes on after the failure
};

// Google Test finds this by the argument's type and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const FetchFailure& f, std::ostream* os) { *os << f.name; }

class QueryFetchFailure : public DbFixture, public ::testing::WithParamInterface<FetchFailure> {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ScriptedResult r;
        r.columns = {Col("N", FieldType::Float), Col("X", FieldType::String)};
        // N and X are paired the way NameOf pairs them, so a row mixing parts of two rows can be
        // detected.
        r.rows = {{1.0, Variant("um")}, {2.0, Variant("dois")}, {3.0, Variant("três")}, {4.0, Variant("quatro")}};
        r.failAtRow = GetParam().row;
        r.failAtColumn = GetParam().column;
        driver.script[kSql] = r;
    }
    static constexpr const char* kSql = "select n, x from quatro";
};

const FetchFailure kFirstRowFailures[] = {
    {"FirstRowCannotBeFetched", 1, -1, 4},
    {"FirstRowFailsHalfway", 1, 1, 4},
};

// A row that failed halfway is gone from the cursor; one that could not be
// fetched comes with the next fetch.
const FetchFailure kLaterRowFailures[] = {
    {"ThirdRowCannotBeFetched", 3, -1, 4},
    {"ThirdRowFailsHalfway", 3, 1, 3},
};

// Takes 0 to 4 and does not check it. Entry 0 is a filler that lets the row number be the index,
// and a null N, read as 0, gives "".
const char* NameOf(int n)
{
    static const char* const names[] = {"", "um", "dois", "três", "quatro"};
    return names[n];
}

// Two empty classes, because parameters are attached to a suite: each one gets its own table of
// failures and its own tests.
class QueryFirstFetchFailure : public QueryFetchFailure {};
class QueryLaterFetchFailure : public QueryFetchFailure {};

TEST_P(QueryFirstFetchFailure, OpenFailsClosedAndLetsTheCursorGo)
{
    Query q;
    q.SetSQLText(kSql);
    bool afterOpen = false;
    q.AfterOpen = [&](Query&) { afterOpen = true; };
    try {
        q.Open();
        FAIL() << "the failed fetch went unnoticed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-03113: end-of-file on communication channel");
    }
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(afterOpen);
    // Checked while the query object still exists, so the failed Open itself must have released
    // the cursor, not the destructor.
    EXPECT_EQ(driver.liveCursors, 0);
    EXPECT_THROW(q.FieldByName("N").AsFloat(), EDatabaseError); // a closed query has no row to read

    // Nothing of the failure stays behind: the same query opens once the server answers.
    driver.script[kSql].failAtRow = 0;
    q.Open();
    EXPECT_EQ(q.FieldByName("X").AsString(), "um");
    EXPECT_EQ(q.RecordCount(), 4);
}

TEST_P(QueryLaterFetchFailure, RowsReadBeforeStayWholeAndNoPartOfTheFailedRowShows)
{
    Query q;
    q.SetSQLText(kSql);
    // Succeeds because only row 1 is fetched here; the failure waits at row 3 until RecordCount
    // reads on.
    q.Open();
    try {
        q.RecordCount();
        FAIL() << "the failed fetch went unnoticed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-03113: end-of-file on communication channel");
    }
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FetchedCount(), 2); // the failed row is not among them, not even in part
    // The count failed partway, yet the current row did not move.
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("X").AsString(), "dois");
    q.Prior();
    EXPECT_EQ(q.FieldByName("X").AsString(), "um");

    // Fetching goes on after the failure, and every row read is one whole row.
    EXPECT_EQ(q.RecordCount(), GetParam().rowsInTheEnd);
    for (q.First(); !q.Eof(); q.Next())
        EXPECT_EQ(q.FieldByName("X").AsString(), NameOf(q.FieldByName("N").AsInteger())) << "row " << q.RecNo();
    q.Last();
    EXPECT_EQ(q.FieldByName("X").AsString(), "quatro");
}

// The lambda makes the case's name part of the test's name, so names must be unique in their table
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, QueryFirstFetchFailure, ::testing::ValuesIn(kFirstRowFailures),
                         [](const ::testing::TestParamInfo<FetchFailure>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Rows, QueryLaterFetchFailure, ::testing::ValuesIn(kLaterRowFailures),
                         [](const ::testing::TestParamInfo<FetchFailure>& i) { return std::string(i.param.name); });
