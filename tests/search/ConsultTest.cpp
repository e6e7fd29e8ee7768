// The consultation window base: its tool bar, the find action that leaves no
// control active, and the sort by a column title, whose clicked name never
// changes what the statement does.
#include "SearchDatabase.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/QueryTableModel.h"
#include "framework/search/TF_Consult_Form5.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolButton.h"
#include "tests/support/TestServices.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace korva;
using korva::search::DBGrid;
using korva::search::DataSource;
using korva::search::TF_Consult_Form5;

namespace {

const std::string kWhere = "/* Clausula WHERE */";
const std::string kOrder = "/* Clausula ORDER BY */";

// A consultation window as a descendant builds one: a grid over a query, its
// title clicks bound to CliqueTitulo.
class Consulta : public TF_Consult_Form5 {
public:
    Consulta()
    {
        Edit1 = new ui::Edit(this);
        Source = new DataSource(this);
        Source->SetDataSet(&Query);
        Grid = new DBGrid(this);
        Grid->SetDataSource(Source);
        Grid->OnTitleClick = [this](QObject*, int column) { CliqueTitulo(*Grid, column); };
        AddClientControl(Edit1, 0);
        AddClientControl(Grid);
    }
    void Abre(const std::vector<std::string>& sql)
    {
        Query.SetSQL(sql);
        Query.Open();
        Source->DataSetChanged();
    }
    std::vector<std::string> Coluna(int c)
    {
        std::vector<std::string> v;
        for (Query.First(); !Query.Eof(); Query.Next())
            v.push_back(Query.Fields(c).AsString());
        return v;
    }
    void ClicaTitulo(int c)
    {
        QHeaderView* h = Grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 5, 5));
    }

    ui::Edit* Edit1;
    db::Query Query;
    DataSource* Source;
    DBGrid* Grid;
};

class ConsultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        search::test::SearchDatabase::Get();
        w.AfterConstruction();
        w.resize(600, 400);
        w.Show();
    }
    Consulta w;
};

const std::vector<std::string> kBase = {"select codigo_almoxarifado \"Código\", nome \"Nome\"",
                                        "from korva_mat.almoxarifado", "where codigo_empresa = 1"};

TEST_F(ConsultTest, ToolBar)
{
    EXPECT_EQ(w.B_Sair->Hint(), "Fechar a janela");
    struct B { ui::SpeedButton* b; const char* caption; const char* hint; bool visible; };
    const B buttons[] = {{w.B_Localiza, "&Localizar", "Localiza um registro", true},
                         {w.b_detalhe, "&Detalhes", "Exibir detalhes do item selecionado", true},
                         {w.b_imprime, "&Imprime", "Imprimir os dados da consulta", true},
                         {w.b_grafico, "&Gráfico", "Exibir o gráfico da consulta", false}};
    int x = w.ToolButton1->x();
    EXPECT_LT(w.B_Sair->x(), x);
    for (const B& b : buttons) {
        EXPECT_EQ(b.b->Caption(), b.caption);
        EXPECT_EQ(b.b->Hint(), b.hint);
        EXPECT_EQ(b.b->isVisible(), b.visible) << b.caption;
        EXPECT_EQ(b.b->size(), QSize(65, 26));
        if (b.visible) {
            EXPECT_GT(b.b->x(), x) << b.caption;
            x = b.b->x();
        }
    }
}

TEST_F(ConsultTest, FindLeavesNoControlActive)
{
    w.SetActiveControl(w.Edit1);
    ASSERT_EQ(w.ActiveControl(), w.Edit1);
    w.B_Localiza->Click();
    EXPECT_EQ(w.ActiveControl(), nullptr);
}

TEST_F(ConsultTest, FirstClickAddsBothMarkersAndLaterClicksOnlyTheSort)
{
    w.Abre(kBase);
    w.ClicaTitulo(1);
    std::vector<std::string> expected = kBase;
    expected.insert(expected.end(), {kWhere, kOrder, "ORDER BY \"Nome\""});
    EXPECT_EQ(w.Query.SQL(), expected);
    ASSERT_TRUE(w.Query.Active());
    EXPECT_EQ(w.Query.RecNo(), 1);
    const auto nomes = w.Coluna(1);
    EXPECT_TRUE(std::is_sorted(nomes.begin(), nomes.end())) << nomes.front();
    EXPECT_EQ(nomes.front(), "Central");

    // Another title, then the same one twice: one marker, one sort line.
    w.ClicaTitulo(0);
    w.ClicaTitulo(0);
    expected.back() = "ORDER BY \"Código\"";
    EXPECT_EQ(w.Query.SQL(), expected);
    const auto codigos = w.Coluna(0);
    EXPECT_EQ(codigos.front(), "1");
    EXPECT_EQ(w.Grid->Model()->rowCount(), static_cast<int>(codigos.size()));
}

TEST_F(ConsultTest, OwnOrderByAfterTheMarkerIsReplaced)
{
    std::vector<std::string> sql = kBase;
    sql.insert(sql.end(), {kWhere, kOrder, "order by nome desc"});
    w.Abre(sql);
    EXPECT_EQ(w.Coluna(1).front(), "Peças Norte");
    w.ClicaTitulo(0);
    sql.back() = "ORDER BY \"Código\"";
    EXPECT_EQ(w.Query.SQL(), sql);
    EXPECT_EQ(w.Coluna(0).front(), "1");
}

// Column names a statement reports are clicked as they are: a double quote is
// doubled, and a name that looks like SQL stays a name.
TEST_F(ConsultTest, ClickedNamesAreQuoted)
{
    const char* names[] = {"Nome \"curto\"", "x\" desc, \"Código", "a\"; delete from korva_mat.almoxarifado; --"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string quoted = std::string(name);
        std::string alias;
        for (char c : quoted)
            alias += c == '"' ? std::string("\"\"") : std::string(1, c);
        w.Abre({"select nome \"" + alias + "\", codigo_almoxarifado \"Código\"", "from korva_mat.almoxarifado",
                "where codigo_empresa = 1"});
        w.ClicaTitulo(0);
        EXPECT_EQ(w.Query.SQL().back(), "ORDER BY \"" + alias + "\"");
        ASSERT_TRUE(w.Query.Active());
        const auto v = w.Coluna(0);
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    }
    db::Query count;
    count.SetSQL({"select count(*) from korva_mat.almoxarifado"});
    count.Open();
    EXPECT_GT(count.Fields(0).AsInteger(), 0);
}

// A sort whose reopening fails on the server: the error reaches the
// exception handler, the query stays closed with the new text and the grid
// follows it, empty; reopened, the query sorts again.
TEST_F(ConsultTest, FailedReopeningOfASortedQueryReachesTheHandlerAndTheGridFollows)
{
    ui::Application app;
    test::TestServices services;
    std::vector<std::string> reported;
    app.OnException = [&](QObject*, const Exception& e) { reported.push_back(e.Message()); };
    const std::vector<std::string> sql = {"select codigo_almoxarifado \"Código\", nome \"Nome\"",
                                          "from korva_mat.almoxarifado", "where korva.permissao_empresa(codigo_empresa) = 1"};
    w.Abre(sql);
    ASSERT_GT(w.Grid->Model()->rowCount(), 1);
    const std::string fault = "ORA-01115: IO error reading block from file 6";
    search::test::SearchDatabase::Get().Session().State().FailNextCall("korva.permissao_empresa", fault);

    w.ClicaTitulo(1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(fault), std::string::npos) << reported[0];
    EXPECT_FALSE(w.Query.Active());
    std::vector<std::string> expected = sql;
    expected.insert(expected.end(), {kWhere, kOrder, "ORDER BY \"Nome\""});
    EXPECT_EQ(w.Query.SQL(), expected);
    EXPECT_EQ(w.Grid->Model()->rowCount(), 0);
    EXPECT_TRUE(services.messages->shown.empty());

    // The grid has no titles left to click; reopened by its window, the
    // query sorts again.
    w.Abre(sql);
    w.ClicaTitulo(0);
    EXPECT_EQ(reported.size(), 1u);
    ASSERT_TRUE(w.Query.Active());
    expected.back() = "ORDER BY \"Código\"";
    EXPECT_EQ(w.Query.SQL(), expected);
    const auto codigos = w.Coluna(0);
    EXPECT_EQ(codigos.front(), "1");
    EXPECT_EQ(w.Grid->Model()->rowCount(), static_cast<int>(codigos.size()));
}

} // namespace
