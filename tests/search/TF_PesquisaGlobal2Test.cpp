// The earlier search dialog: what differs from the general one, driven as a
// user would.
#include "DialogDriver.h"
#include "SearchDatabase.h"

#include "framework/search/DBGrid.h"
#include "framework/search/QueryTableModel.h"
#include "framework/search/TF_PesquisaGlobal2.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolButton.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace korva::search {
namespace {

using Lines = std::vector<std::string>;
using Drive = std::function<void(TF_PesquisaGlobal2&)>;

// The active warehouses of companies 1 and 2 sorted by name, descending.
const std::string kByNameDesc =
    "select codigo_almoxarifado \"Código\", nome \"Descrição\" from korva_mat.almoxarifado "
    "where ativo = 1 and codigo_empresa in (1, 2) order by nome desc";

class OlderSearchDialogTest : public test::DialogFixture<TF_PesquisaGlobal2> {
protected:

    Variant Run(const Drive& drive, const std::string& sql = kByNameDesc, int defaultField = 2, int defaultOperator = 1,
                pgStyle style = pgWordSearch)
    {
        Variant result;
        test::RunModal(*dlg, [&] { result = dlg->Open(sql, 1, defaultField, defaultOperator, style); },
                       [&] { drive(*dlg); });
        EXPECT_FALSE(dlg->Query.Active()) << "the query stays open after Open";
        return result;
    }

    static std::vector<int> Codes(TF_PesquisaGlobal2& d) { return test::Codes(d.DBGrid1); }

};

TEST_F(OlderSearchDialogTest, WindowAsCreated)
{
    EXPECT_EQ(dlg->Caption(), QStringLiteral("Pesquisa "));
    EXPECT_EQ(dlg->ComboBox2->Items(), (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(dlg->B_Pesquisa->Caption(), QStringLiteral("&Pesquisar"));
    EXPECT_TRUE(dlg->B_Pesquisa->isEnabled());
    EXPECT_FALSE(dlg->B_Pesquisa->icon().isNull());
    EXPECT_FALSE(dlg->B_Tabela->Visible());
    EXPECT_TRUE(dlg->RadioMaiuscula->Checked());
    EXPECT_EQ(dlg->Pesquisar1->Caption(), QStringLiteral("&Pesquisar"));
    EXPECT_EQ(dlg->Pesquisar1->ShortCut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(dlg->OK1->ShortCut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(dlg->Cancela1->ShortCut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(dlg->PopupMenu1->IsAttachedTo(dlg));
    EXPECT_TRUE(dlg->PopupMenu1->IsAttachedTo(dlg->DBGrid1));
    EXPECT_EQ(dlg->Localizar1->Caption(), QStringLiteral("&Localizar"));
    EXPECT_TRUE(dlg->PopupMenu2->IsAttachedTo(dlg->Panel1));
}

// The same DefaultOperator number picks another operator than in the
// general dialog, whose list starts with "Iniciado".
TEST_F(OlderSearchDialogTest, DefaultOperatorCountsInThisDialogsList)
{
    struct OperatorCase {
        int number;
        const char* here;
        const char* general;
    };
    const OperatorCase cases[] = {{1, "Contendo", "Iniciado"}, {2, "Iniciado", "Finalizado"},
                                  {3, "Finalizado", "Contendo"}, {4, "=", "="}, {9, "<>", "<>"}, {10, "", ""}};
    auto* general = app->CreateForm<TF_PesquisaGlobal5>(app);
    for (const OperatorCase& c : cases) {
        Run([&](TF_PesquisaGlobal2& d) { EXPECT_EQ(d.ComboBox2->Text(), QString::fromUtf8(c.here)) << c.number; },
            kByNameDesc, 2, c.number);
        test::RunModal(*general,
                       [&] { general->Open(kByNameDesc, 1, 2, c.number, pgWordSearch, ""); },
                       [&] { EXPECT_EQ(general->ComboBox2->Text(), QString::fromUtf8(c.general)) << c.number; });
    }
    app->Free(general);
}

TEST_F(OlderSearchDialogTest, OpensInTheStatementsOrderWithoutASortLine)
{
    Run([&](TF_PesquisaGlobal2& d) {
        EXPECT_EQ(d.width(), 705);
        EXPECT_EQ(d.height(), 440);
        EXPECT_EQ(d.Query.SQL(), (Lines{"SELECT * FROM (", kByNameDesc, ")", kWhereMarker, kOrderByMarker}));
        EXPECT_EQ(Codes(d), (std::vector<int>{11, 12, 2, 3, 10, 1}));
        EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código", "Descrição"}));
        EXPECT_EQ(d.ComboBox1->Text(), QStringLiteral("Descrição"));
        EXPECT_TRUE(d.Word_Search->hasFocus());
        EXPECT_TRUE(d.Pesquisar1->Enabled());
    });
}

TEST_F(OlderSearchDialogTest, ASearchNeverClosesTheDialog)
{
    const Variant v = Run([&](TF_PesquisaGlobal2& d) {
        // Enter in the search field: one row found, the dialog stays, the focus goes to the grid.
        test::Focus(d.Word_Search);
        QTest::keyClicks(d.Word_Search, "filial");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_EQ(d.Query.SQL()[4], "WHERE Upper(\"Descrição\") LIKE '%FILIAL%' ");
        EXPECT_EQ(Codes(d), std::vector<int>{2});
        EXPECT_TRUE(d.DBGrid1->hasFocus());
        // Several rows: the same, the focus in the grid too.
        d.Word_Search->SetText(QStringLiteral("central"));
        test::Press(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(Codes(d), (std::vector<int>{10, 1}));
        EXPECT_TRUE(d.DBGrid1->hasFocus());
        // The button and F3 search too; the button never goes grey.
        d.Word_Search->SetText(QString());
        EXPECT_TRUE(d.B_Pesquisa->isEnabled());
        d.Word_Search->SetText(QStringLiteral("norte"));
        QTest::mouseClick(d.B_Pesquisa, Qt::LeftButton);
        EXPECT_EQ(Codes(d), (std::vector<int>{12, 2}));
        d.ComboBox2->SetItemIndex(d.ComboBox2->findText(QStringLiteral("=")));
        d.RadioIdentico->SetChecked(true);
        d.Word_Search->SetText(QStringLiteral("Central"));
        test::Press(d.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(Codes(d), std::vector<int>{1});
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 1);
}

TEST_F(OlderSearchDialogTest, EnterAnywhereInTheSearchRowSearches)
{
    for (int which = 0; which < 3; ++which) {
        Run([&](TF_PesquisaGlobal2& d) {
            QWidget* from[] = {d.ComboBox1, d.ComboBox2, d.RadioMinuscula};
            d.Word_Search->SetText(QStringLiteral("norte"));
            test::Press(from[which], Qt::Key_Return);
            EXPECT_EQ(d.GetModalResult(), ui::mrNone) << which;
            EXPECT_EQ(Codes(d), (std::vector<int>{12, 2})) << which;
            EXPECT_TRUE(d.DBGrid1->hasFocus()) << which;
        });
    }
}

TEST_F(OlderSearchDialogTest, RowidIsAColumnLikeAnyOther)
{
    const std::string withRowid = "select codigo_almoxarifado \"Código\", 'r' || codigo_almoxarifado \"RowId\" "
                                  "from korva_mat.almoxarifado where codigo_almoxarifado = 2";
    const Variant v = Run(
        [&](TF_PesquisaGlobal2& d) {
            EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código", "RowId"}));
            EXPECT_EQ(d.ComboBox1->Text(), QStringLiteral("RowId"));
            EXPECT_TRUE(d.DBGrid1->ColumnVisible(1));
            test::Press(d.DBGrid1, Qt::Key_Return);
        },
        withRowid);
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 2);
}

TEST_F(OlderSearchDialogTest, TitleClickSortsKeepingTheCondition)
{
    Run([&](TF_PesquisaGlobal2& d) {
        d.Word_Search->SetText(QStringLiteral("al"));
        QTest::mouseClick(d.B_Pesquisa, Qt::LeftButton);
        test::ClickTitle(d.DBGrid1, 0);
        EXPECT_EQ(d.Query.SQL(), (Lines{"SELECT * FROM (", kByNameDesc, ")", kWhereMarker,
                                        "WHERE Upper(\"Descrição\") LIKE '%AL%' ", kOrderByMarker, "ORDER BY \"Código\""}));
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 2, 10, 11}));
    });
}

TEST_F(OlderSearchDialogTest, SingleModeHidesTheSearchRowAndItsKey)
{
    const Variant v = Run(
        [&](TF_PesquisaGlobal2& d) {
            EXPECT_FALSE(d.Panel1->isVisible());
            EXPECT_FALSE(d.Pesquisar1->Enabled());
            EXPECT_FALSE(d.Pesquisar1->Visible());
            EXPECT_TRUE(d.DBGrid1->hasFocus());
            const Lines before = d.Query.SQL();
            QTest::keyClick(d.DBGrid1, Qt::Key_F3);
            EXPECT_EQ(d.Query.SQL(), before);
            test::DoubleClickRow(d.DBGrid1, 2, 1);
        },
        kByNameDesc, 2, 1, pgSingle);
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 2);
    // Word search again brings the row and its key back.
    Run([&](TF_PesquisaGlobal2& d) {
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.Pesquisar1->Enabled());
        EXPECT_TRUE(d.Word_Search->hasFocus());
    });
}

TEST_F(OlderSearchDialogTest, FailedSearchIsReportedAndTheWindowStays)
{
    Run(
        [&](TF_PesquisaGlobal2& d) {
            d.Word_Search->SetText(QStringLiteral("1"));
            QTest::mouseClick(d.B_Pesquisa, Qt::LeftButton);
            EXPECT_EQ(reported.size(), 1u);
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(d.Query.Active());
            EXPECT_EQ(d.DBGrid1->Model()->rowCount(), 0);
        },
        kByNameDesc, 2, 0);
}

} // namespace
} // namespace korva::search
