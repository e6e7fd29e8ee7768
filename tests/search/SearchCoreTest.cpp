// What the search dialogs share about their statement: the lines around the
// markers, the condition a typed value becomes, the sort lines, and the text
// rewrite of the oldest dialog's sort; and that no typed value changes what
// a statement does.
#include "SearchDatabase.h"

#include "framework/search/OrdenaGrid.h"
#include "framework/search/SearchCore.h"
#include "platform/db/Query.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::search {
namespace {

using Lines = std::vector<std::string>;

const std::string W = kWhereMarker;
const std::string O = kOrderByMarker;

struct ConditionCase {
    const char* what;
    Lines before;
    Lines after;
};

TEST(SearchCore, ReplaceConditionKeepsEverythingFromTheOrderByMarkerOn)
{
    const std::string c = "WHERE x = 'y' ";
    const ConditionCase cases[] = {
        {"fresh layout", {"SELECT * FROM (", "s", ")", W, O}, {"SELECT * FROM (", "s", ")", W, c, O}},
        {"old condition and a sort",
         {"SELECT * FROM (", "s", ")", W, "WHERE old ", O, "ORDER BY \"A\""},
         {"SELECT * FROM (", "s", ")", W, c, O, "ORDER BY \"A\""}},
        {"a situation line after the sort marker",
         {"SELECT T.*  FROM (", "s", ") T ", W, "WHERE old ", O, " AND ATIVO = 1 "},
         {"SELECT T.*  FROM (", "s", ") T ", W, c, O, " AND ATIVO = 1 "}},
        // The caller's own marker texts come before the dialog's: the last ones count.
        {"markers inside the caller's statement",
         {"SELECT * FROM (", "select 1 a from dual " + W + " " + O, ")", W, O},
         {"SELECT * FROM (", "select 1 a from dual " + W + " " + O, ")", W, c, O}},
    };
    for (const ConditionCase& k : cases) {
        Lines lines = k.before;
        ReplaceCondition(lines, c);
        EXPECT_EQ(lines, k.after) << k.what;
    }
}

TEST(SearchCore, ReplaceSortWritesOneAscendingSortAfterTheMarker)
{
    struct SortCase {
        const char* what;
        Lines before;
        const char* field;
        Lines after;
    };
    const SortCase cases[] = {
        {"no sort yet", {"SELECT * FROM (", "s", ")", W, "WHERE c ", O}, "Nome",
         {"SELECT * FROM (", "s", ")", W, "WHERE c ", O, "ORDER BY \"Nome\""}},
        {"another column's sort", {"SELECT * FROM (", "s", ")", W, O, "ORDER BY \"Nome\""}, "Código",
         {"SELECT * FROM (", "s", ")", W, O, "ORDER BY \"Código\""}},
        {"a statement without markers gains both", {"select a from t"}, "A",
         {"select a from t", W, O, "ORDER BY \"A\""}},
        {"the statement's own order after its marker is replaced",
         {"select a, b from t", O, "order by b desc"}, "A", {"select a, b from t", O, "ORDER BY \"A\""}},
        {"a double quote inside the name", {"s", W, O}, "Nome \"x\"", {"s", W, O, "ORDER BY \"Nome \"\"x\"\"\""}},
    };
    for (const SortCase& k : cases) {
        Lines lines = k.before;
        ReplaceSort(lines, k.field);
        EXPECT_EQ(lines, k.after) << k.what;
    }
}

TEST(SearchCore, SearchConditionTurnsColumnAndTextToTheSameCase)
{
    struct CaseModeCase {
        CaseMode mode;
        const char* field;
        const char* op;
        const char* typed;
        const char* expected;
    };
    const CaseModeCase cases[] = {
        {CaseMode::Maiusculas, "Descrição", "Contendo", " d'ávila ", "WHERE Upper(\"Descrição\") LIKE '%D''ÁVILA%' "},
        {CaseMode::Minusculas, "Descrição", "Iniciado", "PEÇAS", "WHERE Lower(\"Descrição\") LIKE 'peças%' "},
        {CaseMode::Identico, "Descrição", "=", "Peças Norte", "WHERE \"Descrição\" = 'Peças Norte' "},
        {CaseMode::Identico, "Na\"me", "<>", "x", "WHERE \"Na\"\"me\" <> 'x' "},
        {CaseMode::Maiusculas, "", "", "1", "WHERE Upper(\"\")  '1' "},
    };
    for (const CaseModeCase& k : cases)
        EXPECT_EQ(SearchCondition(k.field, k.op, QString::fromUtf8(k.typed), k.mode), k.expected) << k.typed;
}

TEST(SearchCore, OrdenaTextoSplitsWhereAndOrderBy)
{
    struct OrdenaCase {
        const char* what;
        std::string text;
        const char* field;
        std::string expected;
    };
    const std::string asc = " ASC /* ORDER ASC */";
    const std::string desc = " DESC /* ORDER DESC */";
    const OrdenaCase cases[] = {
        {"neither word", "select a \"A\" from t\n", "A", "select a \"A\" from t\n order by \"A\"" + asc},
        {"a condition only", "select a from t where a like :WordSearch\n", "A",
         "select a from t  where a like :WordSearch order by \"A\"" + asc},
        {"an order only", "select a from t order by b\n", "A", "select a from t  order by \"A\"" + asc},
        {"both, over several lines", "select a\nfrom t\nwhere a like :p\n  and b = 1\norder by b\n", "A",
         "select a\nfrom t\n where a like :p\n  and b = 1 order by \"A\"" + asc},
        {"the words in any case", "SELECT a FROM t WHERE x = 1 ORDER BY b\n", "A",
         "SELECT a FROM t  where x = 1 order by \"A\"" + asc},
        // Each sort keeps the blanks before "order by" and adds its own.
        {"second click on the same title", "select a from t  order by \"A\"" + asc + "\n", "A",
         "select a from t   order by \"A\"" + desc},
        {"third click", "select a from t  order by \"A\"" + desc + "\n", "A", "select a from t   order by \"A\"" + asc},
        {"another title after a sort", "select a from t  order by \"A\"" + asc + "\n", "B",
         "select a from t   order by \"B\"" + asc},
        {"an order that is exactly the quoted name is dropped", "select a \"A\" from t where x = 1 order by \"A\"\n",
         "A", "select a \"A\" from t  where x = 1"},
    };
    for (const OrdenaCase& k : cases)
        EXPECT_EQ(OrdenaTexto(k.text, k.field), k.expected) << k.what;
}

// Whatever the user types, the statement stays one condition on one column:
// it runs, finds only rows that hold the text itself, and changes no data.
TEST(SearchCore, TypedTextNeverChangesWhatTheStatementDoes)
{
    test::SearchDatabase::Get();
    const std::vector<std::string> hostile{
        "x' or '1'='1",
        "' or 1=1 --",
        "%' union select nome from korva_mat.almoxarifado --",
        "'); delete from korva_mat.almoxarifado; --",
        ":WordSearch",
        "?1",
        "*/ or 1=1 /*",
        "a'||'b",
        "\\' or 1=1 --",
        "a\nor 1=1",
        "\"Nome\"",
        "' || (select count(*) from korva_mat.almoxarifado) || '",
    };
    db::Query count("Data_Base");
    count.SetSQL({"select count(*) n from korva_mat.almoxarifado"});
    count.Open();
    const int warehouses = count.Fields(0).AsInteger();
    count.Close();
    ASSERT_GT(warehouses, 0);

    db::Query q("Data_Base");
    for (const std::string& typed : hostile) {
        for (const CaseMode mode : {CaseMode::Maiusculas, CaseMode::Minusculas, CaseMode::Identico}) {
            SCOPED_TRACE(typed);
            Lines lines = WrappedStatement("SELECT * FROM (", "select nome \"Nome\" from korva_mat.almoxarifado", ")");
            ReplaceCondition(lines, SearchCondition("Nome", "Contendo", QString::fromStdString(typed), mode));
            q.SetSQL(lines);
            ASSERT_NO_THROW(q.Open());
            EXPECT_EQ(q.RecordCount(), 0);
            ReplaceCondition(lines, SearchCondition("Nome", "<>", QString::fromStdString(typed), mode));
            q.SetSQL(lines);
            ASSERT_NO_THROW(q.Open());
            EXPECT_EQ(q.RecordCount(), warehouses);
        }
    }
    count.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), warehouses);
}

} // namespace
} // namespace korva::search
