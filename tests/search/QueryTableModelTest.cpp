// The grid over a query on its own: rows read on demand, the current row in
// step both ways, and a closed query shown as an empty grid.
#include "SearchDatabase.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/QueryTableModel.h"
#include "platform/db/Query.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::search {
namespace {

// 8 warehouses joined five times with themselves: 32,768 rows.
const char* const kManyRows =
    "select a.codigo_almoxarifado \"A\", b.codigo_almoxarifado \"B\", c.codigo_almoxarifado \"C\", "
    "d.codigo_almoxarifado \"D\", e.codigo_almoxarifado \"E\" "
    "from korva_mat.almoxarifado a, korva_mat.almoxarifado b, korva_mat.almoxarifado c, "
    "korva_mat.almoxarifado d, korva_mat.almoxarifado e";

class QueryTableModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SearchDatabase::Get();
        source.SetDataSet(&query);
        grid.SetDataSource(&source);
        grid.resize(400, 300);
    }
    void TearDown() override { source.SetDataSet(nullptr); }

    void OpenOn(const std::string& sql)
    {
        query.SetSQLText(sql);
        query.Open();
        source.DataSetChanged();
    }

    db::Query query{"Data_Base"};
    DataSource source;
    DBGrid grid;
};

TEST_F(QueryTableModelTest, ReadsRowsOnlyAsTheGridAsksForThem)
{
    OpenOn(kManyRows);
    QueryTableModel* model = grid.Model();
    // The first screen right away: the row the opening read and one batch.
    const int first = 1 + QueryTableModel::kFetchBatch;
    EXPECT_EQ(query.FetchedCount(), first);
    EXPECT_EQ(model->rowCount(), first);
    EXPECT_EQ(model->columnCount(), 5);
    ASSERT_TRUE(model->canFetchMore(QModelIndex()));

    model->fetchMore(QModelIndex());
    EXPECT_EQ(model->rowCount(), first + QueryTableModel::kFetchBatch);
    EXPECT_EQ(query.FetchedCount(), model->rowCount());
    // Reading rows for the grid leaves the query's current row alone.
    const QString cell = model->index(40, 4).data().toString();
    EXPECT_EQ(query.RecNo(), 1);
    EXPECT_TRUE(query.Bof());
    EXPECT_FALSE(cell.isEmpty());
    query.SetRecNo(41);
    EXPECT_EQ(cell, QString::fromStdString(query.Fields(4).DisplayText()));
}

TEST_F(QueryTableModelTest, ColumnsFitTheirTextsAndKeepWhatTheUserSet)
{
    const QString name = QStringLiteral("Almoxarifado central de materiais de consumo da matriz");
    const std::string sql = "select codigo_almoxarifado \"COD\", '" + name.toStdString() +
                            "' \"DESCRICAO\" from korva_mat.almoxarifado order by 1";
    OpenOn(sql);
    const QFontMetrics metrics(grid.font());
    EXPECT_GT(grid.columnWidth(1), metrics.horizontalAdvance(name)) << "long names show whole";
    EXPECT_LT(grid.columnWidth(0), 100) << "a short code takes little room";
    EXPECT_GE(grid.columnWidth(0), grid.horizontalHeader()->sectionSizeHint(0)) << "the title shows whole";

    // A column the user sized keeps its width through a new search over the same columns.
    grid.horizontalHeader()->resizeSection(0, 150);
    grid.setColumnWidth(1, 60);
    query.Close();
    source.DataSetChanged();
    OpenOn(sql);
    EXPECT_EQ(grid.columnWidth(0), 150);
    EXPECT_EQ(grid.columnWidth(1), 60);

    // Other columns: fitted afresh.
    OpenOn("select codigo_almoxarifado \"CODIGO\" from korva_mat.almoxarifado");
    EXPECT_LT(grid.columnWidth(0), 100);

    // A text far wider than the grid is cut at the grid's width.
    OpenOn("select codigo_almoxarifado \"COD\", rpad('x', 2000, 'x') \"LONGO\" from korva_mat.almoxarifado");
    EXPECT_LE(grid.columnWidth(1), std::max(160, grid.width()));
}

TEST_F(QueryTableModelTest, ShownGridFetchesOnlyAScreenful)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    OpenOn(kManyRows);
    QTest::qWait(20); // lets the view lay itself out and ask for what it shows
    const int shown = grid.Model()->rowCount();
    EXPECT_GT(shown, 1);
    EXPECT_LT(shown, 200);
    EXPECT_EQ(query.FetchedCount(), shown);

    grid.scrollToBottom();
    QTest::qWait(20);
    EXPECT_GT(grid.Model()->rowCount(), shown);
    EXPECT_LT(query.FetchedCount(), 1000);
    EXPECT_TRUE(grid.Model()->canFetchMore(QModelIndex()));
}

TEST_F(QueryTableModelTest, SmallResultEndsFetching)
{
    OpenOn("select codigo_almoxarifado from korva_mat.almoxarifado order by codigo_almoxarifado");
    QueryTableModel* model = grid.Model();
    EXPECT_EQ(model->rowCount(), 8);
    EXPECT_FALSE(model->canFetchMore(QModelIndex()));
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("4"));
    EXPECT_EQ(model->index(3, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CODIGO_ALMOXARIFADO"));
    EXPECT_TRUE(model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(QueryTableModelTest, EmptyResultHasNothingToFetch)
{
    OpenOn("select codigo_almoxarifado from korva_mat.almoxarifado where codigo_almoxarifado < 0");
    EXPECT_EQ(grid.Model()->rowCount(), 0);
    EXPECT_EQ(grid.Model()->columnCount(), 1);
    EXPECT_FALSE(grid.Model()->canFetchMore(QModelIndex()));
}

TEST_F(QueryTableModelTest, CurrentRowKeptInStepBothWays)
{
    OpenOn("select codigo_almoxarifado from korva_mat.almoxarifado order by codigo_almoxarifado");
    EXPECT_EQ(grid.CurrentRow(), 0);

    grid.setCurrentIndex(grid.Model()->index(5, 0));
    EXPECT_EQ(query.RecNo(), 6);
    EXPECT_EQ(query.Fields(0).AsInteger(), 10);

    query.First();
    query.MoveBy(2);
    source.CurrentRowChanged();
    EXPECT_EQ(grid.CurrentRow(), 2);
}

TEST_F(QueryTableModelTest, QueryMovingPastTheShownRowsBringsThemIn)
{
    OpenOn(kManyRows);
    const int shown = grid.Model()->rowCount();
    query.MoveBy(shown + 9);
    source.CurrentRowChanged();
    // The rows up to the query's row at least; scrolling there may bring a batch more.
    EXPECT_GE(grid.Model()->rowCount(), shown + 10);
    EXPECT_EQ(grid.CurrentRow(), shown + 9);
    EXPECT_EQ(query.RecNo(), shown + 10);
}

TEST_F(QueryTableModelTest, ClosedQueryShowsAnEmptyGrid)
{
    OpenOn("select codigo_almoxarifado, nome from korva_mat.almoxarifado");
    query.Close();
    source.DataSetChanged();
    EXPECT_EQ(grid.Model()->rowCount(), 0);
    EXPECT_EQ(grid.Model()->columnCount(), 0);
    EXPECT_FALSE(grid.Model()->index(0, 0).data().isValid());
}

} // namespace
} // namespace korva::search
