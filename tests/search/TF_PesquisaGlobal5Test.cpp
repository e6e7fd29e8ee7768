// The search dialog driven as a user would: a modal Open started by the test,
// answered with keys and mouse clicks from inside its loop.
#include "DialogDriver.h"
#include "SearchDatabase.h"

#include "framework/search/DBGrid.h"
#include "framework/search/QueryTableModel.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioButton.h"
#include "tests/support/TestServices.h"
#include "platform/ui/ToolButton.h"
#include "server/Server.h"

#include <QApplication>
#include <QWindow>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva::search {
namespace {

using Lines = std::vector<std::string>;
using Drive = std::function<void(TF_PesquisaGlobal5&)>;

const std::string kWhere = TF_PesquisaGlobal5::kWhereMarker;
const std::string kOrderBy = TF_PesquisaGlobal5::kOrderByMarker;

// The demo user's active warehouses, by code: 1 Central, 2 Filial Norte,
// 3 Depósito D'Ávila, 10 Central Sul, 11 almoxarifado de peças, 12 Peças Norte.
const std::vector<int> kActiveCodes{1, 2, 3, 10, 11, 12};

// The active warehouses of companies 1 and 2 sorted by name, descending.
const std::string kByNameDesc =
    "select codigo_almoxarifado \"Código\", nome \"Descrição\" from korva_mat.almoxarifado "
    "where ativo = 1 and codigo_empresa in (1, 2) order by nome desc";

// A ROWID-named column between the code and the name.
const std::string kWithRowid =
    "select codigo_almoxarifado \"Código\", 'r' || codigo_almoxarifado \"RowId\", nome \"Descrição\" "
    "from korva_mat.almoxarifado where ativo = 1 and codigo_empresa in (1, 2)";

struct OpenArgs {
    std::string sql = test::SearchDatabase::WarehouseStatement();
    int resultField = 1;
    int defaultField = 1;
    int defaultOperator = 1;
    pgStyle style = pgWordSearch;
    std::string orderField = "Código";
};

class SearchDialogTest : public test::DialogFixture<TF_PesquisaGlobal5> {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        F_PesquisaGlobal5 = dlg;
    }
    void TearDown() override
    {
        F_PesquisaGlobal5 = nullptr;
        DialogFixture::TearDown();
    }

    // Opens the dialog modally; `drive` runs inside its loop once the window is
    // active, and whatever it leaves open is cancelled so the test never hangs.
    Variant Run(const OpenArgs& a, const Drive& drive)
    {
        Variant result;
        test::RunModal(
            *dlg, [&] { result = dlg->Open(a.sql, a.resultField, a.defaultField, a.defaultOperator, a.style, a.orderField); },
            [&] { drive(*dlg); });
        EXPECT_FALSE(dlg->Query.Active()) << "the query stays open after Open";
        return result;
    }

    static void Focus(QWidget* w) { test::Focus(w); }
    static void Press(QWidget* w, Qt::Key key) { test::Press(w, key); }
    static int GridRows(TF_PesquisaGlobal5& d) { return test::GridRows(d.DBGrid1); }
    static QString Cell(TF_PesquisaGlobal5& d, int row, int column) { return test::Cell(d.DBGrid1, row, column); }
    static std::vector<int> Codes(TF_PesquisaGlobal5& d) { return test::Codes(d.DBGrid1); }

    static void Choose(TF_PesquisaGlobal5& d, const QString& field, const QString& op, const QString& text,
                       ui::RadioButton* mode = nullptr)
    {
        d.ComboBox1->SetItemIndex(d.ComboBox1->findText(field));
        d.ComboBox2->SetItemIndex(d.ComboBox2->findText(op));
        d.Word_Search->SetText(text);
        (mode ? mode : d.RadioMaiuscula)->SetChecked(true);
    }

    static void ClickTitle(TF_PesquisaGlobal5& d, int column) { test::ClickTitle(d.DBGrid1, column); }

    static Lines Statement(const std::string& sql, const std::string& condition, const std::string& sort)
    {
        Lines l{"SELECT * FROM (", sql, ")", kWhere};
        if (!condition.empty())
            l.push_back(condition);
        l.push_back(kOrderBy);
        if (!sort.empty())
            l.push_back(sort);
        return l;
    }

};

TEST_F(SearchDialogTest, WindowAsCreated)
{
    EXPECT_EQ(dlg->Caption(), QStringLiteral("Pesquisa "));
    EXPECT_EQ(dlg->GetBorderStyle(), ui::BorderStyle::Sizeable);
    EXPECT_EQ(dlg->B_OK->Caption(), QStringLiteral("&OK"));
    EXPECT_EQ(dlg->B_Cancela->Caption(), QStringLiteral("&Cancela"));
    EXPECT_EQ(dlg->B_Localiza->Caption(), QStringLiteral("&Localizar"));
    EXPECT_EQ(dlg->B_Localiza->Hint(), QStringLiteral("Localiza um registro"));
    EXPECT_FALSE(dlg->B_Localiza->isEnabled());
    EXPECT_EQ(dlg->B_Tabela->Caption(), QStringLiteral("&Tabela"));
    EXPECT_FALSE(dlg->B_Tabela->Visible());
    EXPECT_EQ(dlg->ComboBox2->Items(), (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(dlg->RadioMaiuscula->Caption(), QStringLiteral("&Maiúsculas"));
    EXPECT_EQ(dlg->RadioMinuscula->Caption(), QStringLiteral("Mi&núsculas"));
    EXPECT_EQ(dlg->RadioIdentico->Caption(), QStringLiteral("&Idêntico"));
    EXPECT_TRUE(dlg->RadioMaiuscula->Checked());
    EXPECT_EQ(dlg->Query.DatabaseName(), "Data_Base");
    EXPECT_FALSE(dlg->Query.Active());

    ASSERT_EQ(dlg->PopupMenu1->Items().size(), 3u);
    EXPECT_EQ(dlg->Pesquisar1->Caption(), QStringLiteral("&Localizar"));
    EXPECT_EQ(dlg->Pesquisar1->ShortCut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(dlg->OK1->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(dlg->OK1->ShortCut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(dlg->Cancela1->Caption(), QStringLiteral("Cancela"));
    EXPECT_EQ(dlg->Cancela1->ShortCut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(dlg->PopupMenu1->IsAttachedTo(dlg));
    EXPECT_TRUE(dlg->PopupMenu1->IsAttachedTo(dlg->DBGrid1));
    ASSERT_EQ(dlg->PopupMenu2->Items().size(), 1u);
    EXPECT_EQ(dlg->Localizar1->Caption(), QStringLiteral("Localizar"));
    EXPECT_EQ(dlg->Localizar1->ShortCut(), QKeySequence(Qt::Key_Return));
    EXPECT_TRUE(dlg->PopupMenu2->IsAttachedTo(dlg->Word_Search));
}

TEST_F(SearchDialogTest, WarehouseListOpensSortedWithTheSearchRowReady)
{
    OpenArgs a;
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.width(), 540);
        EXPECT_EQ(d.height(), 438);
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        EXPECT_TRUE(d.Pesquisar1->Enabled());
        EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código", "Descrição"}));
        EXPECT_EQ(d.ComboBox1->Text(), QStringLiteral("Código"));
        EXPECT_EQ(d.ComboBox2->Text(), QStringLiteral("Iniciado"));
        EXPECT_TRUE(d.Word_Search->hasFocus());
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, "", "ORDER BY \"Código\""));
        EXPECT_EQ(Codes(d), kActiveCodes);
        EXPECT_EQ(Cell(d, 2, 1), QStringLiteral("Depósito D'Ávila"));
        QHeaderView* h = d.DBGrid1->horizontalHeader();
        EXPECT_EQ(d.DBGrid1->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
        EXPECT_TRUE(h->sectionsClickable());
        EXPECT_TRUE(d.DBGrid1->Model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(d.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(d.DBGrid1->CurrentRow(), 0);
        Press(d.Word_Search, Qt::Key_Escape);
    });
    EXPECT_TRUE(v.IsNull());
}

TEST_F(SearchDialogTest, SearchWithOneRowAcceptsIt)
{
    OpenArgs a;
    a.defaultField = 2;
    int shown = 0;
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        ++shown;
        Focus(d.Word_Search);
        QTest::keyClicks(d.Word_Search, "filial");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
        EXPECT_EQ(d.Query.SQL()[4], "WHERE Upper(\"Descrição\") LIKE 'FILIAL%' ");
    });
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 2);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SearchDialogTest, SearchWithSeveralRowsStaysOpenOnTheFirst)
{
    OpenArgs a;
    a.defaultField = 2;
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        Focus(d.Word_Search);
        QTest::keyClicks(d.Word_Search, "central");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_TRUE(d.Word_Search->hasFocus()) << "a search that stops leaves the focus in the field";
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 10}));
        EXPECT_EQ(d.Query.RecNo(), 1);
        EXPECT_EQ(d.DBGrid1->CurrentRow(), 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Enter in the grid accepts the row the user moved to.
        Press(d.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(d.Query.RecNo(), 2);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 10);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SearchDialogTest, SearchWithoutRowsMovesTheFocusToTheEmptyGrid)
{
    const Variant v = Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) {
        Focus(d.Word_Search);
        QTest::keyClicks(d.Word_Search, "999");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_EQ(GridRows(d), 0);
        EXPECT_TRUE(d.DBGrid1->hasFocus());
        // Accepting an empty grid gives nothing, like cancelling.
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
    });
    EXPECT_TRUE(v.IsNull());
}

struct EmptyValueCase {
    const char* op;
    std::vector<int> codes; // rows left in the grid (the dialog stays open)
};

TEST_F(SearchDialogTest, EmptyValueForEachOperatorKind)
{
    const std::vector<EmptyValueCase> cases{
        {"Iniciado", kActiveCodes}, {"Finalizado", kActiveCodes}, {"Contendo", kActiveCodes}, {"=", {}}, {"<>", {}}};
    Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) {
        for (const Qt::Key key : {Qt::Key_F3, Qt::Key_Return}) {
            for (const EmptyValueCase& c : cases) {
                SCOPED_TRACE(c.op);
                SCOPED_TRACE(key == Qt::Key_F3 ? "F3" : "Enter");
                Choose(d, "Descrição", c.op, "");
                ASSERT_FALSE(d.B_Localiza->isEnabled());
                // A disabled B_Localiza keeps neither F3 nor Enter from searching.
                Press(d.Word_Search, key);
                EXPECT_EQ(d.GetModalResult(), ui::mrNone);
                EXPECT_EQ(Codes(d), c.codes);
            }
        }
    });
    EXPECT_TRUE(reported.empty());
}

TEST_F(SearchDialogTest, RowidColumnHiddenAndCountedByDefaultField)
{
    OpenArgs a;
    a.sql = kWithRowid;
    a.defaultField = 3;
    a.orderField = "";
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código", "Descrição"}));
        EXPECT_EQ(d.ComboBox1->Text(), QStringLiteral("Descrição"));
        EXPECT_TRUE(d.DBGrid1->ColumnVisible(0));
        EXPECT_FALSE(d.DBGrid1->ColumnVisible(1));
        EXPECT_TRUE(d.DBGrid1->ColumnVisible(2));
        // Still hidden after a search and after a sort.
        Choose(d, "Descrição", "Contendo", "norte");
        Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(GridRows(d), 2);
        EXPECT_FALSE(d.DBGrid1->ColumnVisible(1));
        ClickTitle(d, 2);
        EXPECT_EQ(d.Query.SQL().back(), "ORDER BY \"Descrição\"");
        EXPECT_FALSE(d.DBGrid1->ColumnVisible(1));
        EXPECT_TRUE(d.DBGrid1->ColumnVisible(2));
        Press(d.DBGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 2);

    // DefaultField on the ROWID column itself leaves the field list without a choice.
    a.defaultField = 2;
    Run(a, [&](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.ComboBox1->ItemIndex(), -1);
        EXPECT_EQ(d.ComboBox1->count(), 2);
    });
    // And the name is recognised in any case.
    a.sql = "select codigo_almoxarifado \"Código\", 'x' \"rowid\" from korva_mat.almoxarifado";
    a.defaultField = 1;
    Run(a, [&](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código"}));
        EXPECT_FALSE(d.DBGrid1->ColumnVisible(1));
    });
}

TEST_F(SearchDialogTest, SearchThenSortKeepsTheCondition)
{
    OpenArgs a;
    a.defaultField = 2;
    a.defaultOperator = 3;
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        d.Word_Search->SetText("al");
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        const std::string condition = "WHERE Upper(\"Descrição\") LIKE '%AL%' ";
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, condition, "ORDER BY \"Código\""));
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 2, 10, 11}));

        ClickTitle(d, 1);
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, condition, "ORDER BY \"Descrição\""));
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 10, 2, 11}));
        EXPECT_EQ(d.DBGrid1->CurrentRow(), 0);
        EXPECT_EQ(d.Query.RecNo(), 1);
        // The same title again: the same ascending order.
        ClickTitle(d, 1);
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, condition, "ORDER BY \"Descrição\""));
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 10, 2, 11}));
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 1);
}

TEST_F(SearchDialogTest, SortThenSearchKeepsTheSort)
{
    OpenArgs a;
    a.sql = kByNameDesc;
    a.orderField = "";
    a.defaultField = 2;
    a.defaultOperator = 3;
    Run(a, [&](TF_PesquisaGlobal5& d) {
        // Without OrderField the statement's own order stands.
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, "", ""));
        EXPECT_EQ(Codes(d), (std::vector<int>{11, 12, 2, 3, 10, 1}));
        ClickTitle(d, 1);
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, "", "ORDER BY \"Descrição\""));
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 10, 3, 2, 12, 11}));
        Choose(d, "Descrição", "Contendo", "central", d.RadioMinuscula);
        Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(d.Query.SQL(),
                  Statement(a.sql, "WHERE Lower(\"Descrição\") LIKE '%central%' ", "ORDER BY \"Descrição\""));
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 10}));
        // A second search replaces the condition, keeping the sort.
        Choose(d, "Descrição", "Finalizado", "Norte", d.RadioIdentico);
        Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, "WHERE \"Descrição\" LIKE '%Norte' ", "ORDER BY \"Descrição\""));
        EXPECT_EQ(Codes(d), (std::vector<int>{2, 12}));
    });
}

TEST_F(SearchDialogTest, ValueWithSingleQuoteFindsTheRow)
{
    OpenArgs a;
    a.defaultField = 2;
    a.defaultOperator = 3;
    struct QuoteCase {
        const char* text;
        ui::RadioButton* TF_PesquisaGlobal5::*mode;
        const char* condition;
    };
    const QuoteCase cases[] = {
        {"o d'", &TF_PesquisaGlobal5::RadioMaiuscula, "WHERE Upper(\"Descrição\") LIKE '%O D''%' "},
        {"D'Ávila", &TF_PesquisaGlobal5::RadioIdentico, "WHERE \"Descrição\" LIKE '%D''Ávila%' "},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
            (d.*c.mode)->SetChecked(true);
            Focus(d.Word_Search);
            d.Word_Search->SetText(QString::fromUtf8(c.text));
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            EXPECT_EQ(d.Query.SQL()[4], c.condition);
        });
        ASSERT_TRUE(v.IsNumeric());
        EXPECT_EQ(v.AsInteger(), 3);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(SearchDialogTest, SingleModeListsOnly)
{
    OpenArgs a;
    a.sql = kByNameDesc;
    a.style = pgSingle;
    a.orderField = "";
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.B_Localiza->isVisible());
        EXPECT_FALSE(d.Pesquisar1->Enabled());
        EXPECT_TRUE(d.DBGrid1->hasFocus());
        const Lines before = d.Query.SQL();
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(d.Query.SQL(), before);
        EXPECT_EQ(Codes(d), (std::vector<int>{11, 12, 2, 3, 10, 1}));
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 11);

    // The next opening in word-search mode brings the search row back.
    Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) {
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        EXPECT_TRUE(d.Pesquisar1->Enabled());
        EXPECT_TRUE(d.Word_Search->hasFocus());
    });
}

TEST_F(SearchDialogTest, SearchTextCaseModeAndButtonStateKeptBetweenOpenings)
{
    Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) {
        Focus(d.Word_Search);
        const Lines before = d.Query.SQL();
        QTest::keyClicks(d.Word_Search, "cen");
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        EXPECT_EQ(d.Query.SQL(), before) << "typing never searches";
        QTest::mouseClick(d.RadioMinuscula, Qt::LeftButton);
        d.ComboBox1->SetItemIndex(1);
        d.ComboBox2->SetItemIndex(2);
        Press(d.Word_Search, Qt::Key_Escape);
    });
    Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.Word_Search->Text(), QStringLiteral("cen"));
        EXPECT_EQ(d.Word_Search->selectedText(), QStringLiteral("cen"));
        EXPECT_TRUE(d.RadioMinuscula->Checked());
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        EXPECT_EQ(d.ComboBox1->ItemIndex(), 0);
        EXPECT_EQ(d.ComboBox2->ItemIndex(), 0);
        QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
        EXPECT_TRUE(d.Word_Search->Text().isEmpty());
        EXPECT_FALSE(d.B_Localiza->isEnabled());
    });
    Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) { EXPECT_FALSE(d.B_Localiza->isEnabled()); });
}

TEST_F(SearchDialogTest, EnterInEitherListAcceptsTheCurrentRow)
{
    for (int which = 0; which < 2; ++which) {
        const Variant v = Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) {
            ui::ComboBox* list = which == 0 ? d.ComboBox1 : d.ComboBox2;
            const int before = list->ItemIndex();
            Press(list, Qt::Key_Return);
            EXPECT_EQ(d.GetModalResult(), ui::mrOk);
            EXPECT_EQ(list->ItemIndex(), before);
        });
        ASSERT_TRUE(v.IsNumeric()) << which;
        EXPECT_EQ(v.AsInteger(), 1);
    }
}

TEST_F(SearchDialogTest, EscCancelsFromAnyControl)
{
    OpenArgs a;
    a.defaultField = 2;
    for (int which = 0; which < 3; ++which) {
        const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
            QWidget* from[] = {d.Word_Search, d.DBGrid1, d.RadioIdentico};
            Choose(d, "Descrição", "Contendo", "a");
            Press(d.Word_Search, Qt::Key_F3);
            ASSERT_GT(GridRows(d), 1);
            Press(from[which], Qt::Key_Escape);
            EXPECT_EQ(d.GetModalResult(), ui::mrCancel);
        });
        EXPECT_TRUE(v.IsNull()) << which;
    }
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); });
    EXPECT_TRUE(v.IsNull());
}

TEST_F(SearchDialogTest, DoubleClickAcceptsTheRowUnderTheMouse)
{
    const Variant v = Run(OpenArgs{}, [&](TF_PesquisaGlobal5& d) {
        ASSERT_EQ(GridRows(d), 6);
        const QRect r = d.DBGrid1->visualRect(d.DBGrid1->Model()->index(3, 1));
        QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 10);
}

TEST_F(SearchDialogTest, ResultKeepsTheColumnTypeAndAnEmptyValueIsNull)
{
    OpenArgs a;
    a.sql = "select codigo_almoxarifado \"Código\", decode(codigo_almoxarifado, 1, null, nome) \"Nome\", "
            "to_date('15/03/2024', 'DD/MM/YYYY') \"Data\" from korva_mat.almoxarifado";
    a.orderField = "Código";
    struct Expect {
        int field;
        int row;
        VarKind kind;
    };
    const Expect cases[] = {{1, 0, VarKind::Double}, {2, 0, VarKind::Null}, {2, 1, VarKind::String}, {3, 0, VarKind::Date}};
    for (const Expect& c : cases) {
        a.resultField = c.field;
        const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
            for (int i = 0; i < c.row; ++i)
                Press(d.DBGrid1, Qt::Key_Down);
            Press(d.DBGrid1, Qt::Key_Return);
        });
        EXPECT_EQ(v.Kind(), c.kind) << c.field << "/" << c.row;
        if (c.kind == VarKind::String) {
            EXPECT_EQ(v.AsString(), "Filial Norte");
        }
        if (c.kind == VarKind::Date) {
            EXPECT_EQ(FormatDateTime("dd/mm/yyyy", v.AsDateTime()), "15/03/2024");
        }
    }
}

TEST_F(SearchDialogTest, FailedSearchIsReportedAndLeavesTheWindowOpenAndEmpty)
{
    OpenArgs a;
    a.defaultOperator = 0; // outside the list: no operator chosen
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.ComboBox2->ItemIndex(), -1);
        d.Word_Search->SetText("1");
        Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.Query.Active());
        EXPECT_EQ(d.DBGrid1->Model()->rowCount(), 0);
        EXPECT_EQ(d.DBGrid1->Model()->columnCount(), 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(d.Word_Search->hasFocus());
        // The next search rewrites the condition and works again.
        d.ComboBox2->SetItemIndex(3);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(d.Query.SQL()[4], "WHERE Upper(\"Código\") = '1' ");
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 1);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(SearchDialogTest, FailedSortIsReportedAndTheNextSearchRewritesIt)
{
    auto server = server::Server::Open(test::SearchDatabase::Get().Folder());
    struct ClearFault {
        server::Server& s;
        ~ClearFault() { s.ClearFault(); }
    } clear{*server};
    OpenArgs a;
    a.defaultField = 2;
    a.defaultOperator = 3;
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        server->SetFault("*", "ORA-03113: end-of-file on communication channel");
        ClickTitle(d, 1);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], "ORA-03113: end-of-file on communication channel");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_FALSE(d.Query.Active());
        EXPECT_EQ(d.DBGrid1->Model()->rowCount(), 0);
        EXPECT_EQ(d.DBGrid1->Model()->columnCount(), 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(d.Query.SQL(), Statement(a.sql, "", "ORDER BY \"Descrição\""));

        server->ClearFault();
        d.Word_Search->SetText("norte");
        Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(d.Query.SQL(),
                  Statement(a.sql, "WHERE Upper(\"Descrição\") LIKE '%NORTE%' ", "ORDER BY \"Descrição\""));
        EXPECT_EQ(Codes(d), (std::vector<int>{2, 12}));
        Press(d.DBGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 2);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(SearchDialogTest, FailedOpeningLeavesOpenBeforeTheWindowShows)
{
    bool shown = false;
    dlg->OnShow = [&](QObject*) { shown = true; };
    QTimer safety; // closes the window should it ever show
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] { dlg->SetModalResult(ui::mrCancel); });
    safety.start(0);
    EXPECT_THROW(dlg->Open("select nada from korva_mat.nao_existe", 1, 1, 1, pgWordSearch, ""), EDatabaseError);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->Query.Active());
    EXPECT_TRUE(reported.empty());
}

TEST_F(SearchDialogTest, ManyRowsOpenWithOnlyAScreenfulRead)
{
    OpenArgs a;
    a.sql = "select a.codigo_almoxarifado \"A\", b.codigo_almoxarifado \"B\", c.codigo_almoxarifado \"C\", "
            "d.codigo_almoxarifado \"D\", e.codigo_almoxarifado \"E\" "
            "from korva_mat.almoxarifado a, korva_mat.almoxarifado b, korva_mat.almoxarifado c, "
            "korva_mat.almoxarifado d, korva_mat.almoxarifado e";
    a.orderField = "";
    a.resultField = 5;
    int expected = 0;
    const Variant v = Run(a, [&](TF_PesquisaGlobal5& d) {
        const int rows = GridRows(d) == 0 ? 0 : d.DBGrid1->Model()->rowCount();
        EXPECT_GT(rows, 1);
        EXPECT_LT(d.Query.FetchedCount(), 200);
        EXPECT_EQ(d.Query.FetchedCount(), rows);
        // A search with many rows reads only the first two to decide.
        Choose(d, "E", ">=", "1");
        Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_LE(d.Query.FetchedCount(), 2 + QueryTableModel::kFetchBatch);
        // Moving down in the grid moves the query with it.
        Focus(d.DBGrid1);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(d.Query.RecNo(), 6);
        expected = Cell(d, 5, 4).toInt();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), expected);
}

} // namespace
} // namespace korva::search
