// The multiple-selection search dialog driven as a user would: the caller's
// parameters, the ticks, the situation filter, and what Open gives back.
#include "DialogDriver.h"
#include "SearchDatabase.h"

#include "framework/search/DBTableView.h"
#include "framework/search/QueryTableModel.h"
#include "framework/search/TF_PesquisaGlobal5Report.h"
#include "platform/core/Exception.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolButton.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korva::search {
namespace {

using Keys = std::optional<std::vector<std::string>>;
using Drive = std::function<void(TF_PesquisaGlobal5Report&)>;
using Lines = std::vector<std::string>;

// Companies 1 and 2, by code: 1 Central, 2 Filial Norte, 3 Depósito D'Ávila,
// 4 Central Desativado (inactive), 10 Central Sul, 11 almoxarifado de peças,
// 12 Peças Norte.
const std::string kTicks = "select 0 SEL, codigo_almoxarifado \"Código\", nome \"Nome\", ativo "
                           "from korva_mat.almoxarifado where codigo_empresa in (1, 2) order by codigo_almoxarifado";
const std::vector<int> kActive{1, 2, 3, 10, 11, 12};
const std::vector<int> kAll{1, 2, 3, 4, 10, 11, 12};

// The single-selection form of the same rows.
const std::string kSingle = "select codigo_almoxarifado \"Código\", nome \"Nome\", ativo "
                            "from korva_mat.almoxarifado where codigo_empresa in (1, 2) order by codigo_almoxarifado";

const std::string W = kWhereMarker;
const std::string O = kOrderByMarker;

class MultipleSelectionTest : public test::DialogFixture<TF_PesquisaGlobal5Report> {
protected:

    // Sets the parameters, opens the dialog and drives it from inside its loop.
    Keys Run(const std::string& sql, bool multiple, const Drive& drive,
             const std::function<void(TParametrosPesquisa&)>& more = nullptr)
    {
        dlg->parametrosPesquisa.Sql = sql;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
        if (more)
            more(dlg->parametrosPesquisa);
        Keys keys;
        test::RunModal(*dlg, [&] { keys = dlg->Open(); }, [&] { drive(*dlg); });
        EXPECT_FALSE(dlg->Query.Active()) << "the query stays open after Open";
        ExpectDefaults();
        return keys;
    }

    void ExpectDefaults()
    {
        const TParametrosPesquisa& p = dlg->parametrosPesquisa;
        EXPECT_EQ(p.Sql, "");
        EXPECT_EQ(p.ResultField.AsInteger(), 1);
        EXPECT_EQ(p.DefaultField.AsInteger(), 2);
        EXPECT_EQ(p.DefaultOperator.AsInteger(), 3);
        EXPECT_EQ(p.nomeCampoAtivo, "");
        EXPECT_EQ(p.Style, pgWordSearch);
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
    }

    static DBTableView* Grid(TF_PesquisaGlobal5Report& d) { return d.cxGrid1DBTableView1; }
    // Column 1 of the grid is the first data column in either mode.
    static std::vector<int> Codes(TF_PesquisaGlobal5Report& d) { return test::Codes(Grid(d), 1); }
    static std::vector<int> Ticked(TF_PesquisaGlobal5Report& d)
    {
        std::vector<int> rows;
        for (int r = 0; r < test::GridRows(Grid(d)); ++r)
            if (Grid(d)->IsChecked(r, 0))
                rows.push_back(r);
        return rows;
    }
    // A click on the tick column's cell of a row.
    static void ClickTick(TF_PesquisaGlobal5Report& d, int row)
    {
        const QRect r = Grid(d)->visualRect(Grid(d)->model()->index(row, 0));
        QTest::mouseClick(Grid(d)->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    static void Search(TF_PesquisaGlobal5Report& d, const QString& text)
    {
        d.Word_Search->SetText(text);
        test::Press(d.Word_Search, Qt::Key_F3);
    }
    static CustomDrawCell Colours(TF_PesquisaGlobal5Report& d, int row)
    {
        CustomDrawCell cell;
        cell.row = row;
        cell.column = 1;
        cell.focused = row == Grid(d)->CurrentRow();
        Grid(d)->CellColours(cell);
        return cell;
    }

};

TEST_F(MultipleSelectionTest, WindowAsCreated)
{
    ExpectDefaults();
    EXPECT_EQ(dlg->Caption(), QStringLiteral("Pesquisa "));
    EXPECT_EQ(dlg->ComboBox2->Items(), (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_TRUE(dlg->chkAtivos->Checked());
    EXPECT_FALSE(dlg->chkInativos->Checked());
    EXPECT_EQ(dlg->chkAtivos->Caption(), QStringLiteral("Ativos"));
    EXPECT_EQ(dlg->chkInativos->Caption(), QStringLiteral("Inativos"));
    EXPECT_TRUE(dlg->RadioMaiuscula->Checked());
    EXPECT_FALSE(dlg->B_Localiza->isEnabled());
    EXPECT_FALSE(dlg->B_Tabela->Visible());
    EXPECT_EQ(dlg->b_SelecionarTodos->Hint(), QStringLiteral("Selecionar Todos"));
    EXPECT_EQ(dlg->b_DesmarcarTodos->Hint(), QStringLiteral("Desmarcar Todos"));
    EXPECT_EQ(dlg->b_InverterSelecao->Hint(), QStringLiteral("Inverter Seleção"));
    EXPECT_EQ(Grid(*dlg)->ColumnCount(), 11);
    EXPECT_TRUE(dlg->grdColunSelecionado->CheckBox());
    EXPECT_EQ(dlg->grdColunSelecionado->Width(), 41);
    EXPECT_EQ(dlg->cxGrid1DBTableView1Column2->MinWidth(), 50);
    EXPECT_FALSE(dlg->grdAtivo->Visible());
    EXPECT_EQ(dlg->Query.DatabaseName(), "Data_Base");
    EXPECT_TRUE(dlg->PopupMenu1->IsAttachedTo(dlg));
    EXPECT_TRUE(dlg->PopupMenu2->IsAttachedTo(dlg->Word_Search));
}

TEST_F(MultipleSelectionTest, OpensWithTheTickColumnTheFilterAndTheFirstSearch)
{
    dlg->Word_Search->SetText(QString()); // the shared instance keeps the text of the last use
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        EXPECT_EQ(d.width(), 526);
        EXPECT_EQ(d.height(), 380);
        EXPECT_TRUE(d.pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(d.pnlAtivo->isVisible());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        EXPECT_TRUE(d.Pesquisar1->Enabled());
        EXPECT_TRUE(d.Word_Search->hasFocus());
        // Neither the tick column nor the active flag is a field to search on.
        EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código", "Nome"}));
        EXPECT_EQ(d.ComboBox1->Text(), QStringLiteral("Nome"));
        EXPECT_EQ(d.ComboBox2->Text(), QStringLiteral("Contendo"));
        EXPECT_EQ(d.Query.SQL(), (Lines{"SELECT T.*  FROM (", kTicks, ") T ", W, "WHERE Upper(\"Nome\") LIKE '%%' ", O,
                                        " AND ATIVO = 1 "}));
        EXPECT_EQ(Codes(d), kActive);
        EXPECT_EQ(d.grdAtivo->FieldName(), "ATIVO");
        QHeaderView* h = Grid(d)->horizontalHeader();
        const std::vector<bool> shown{true, true, true, false, false, false, false, false, false, false, false};
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(!Grid(d)->isColumnHidden(i), shown[static_cast<std::size_t>(i)]) << "column " << i;
        EXPECT_EQ(Grid(d)->model()->headerData(0, Qt::Horizontal).toString(), QString());
        EXPECT_EQ(Grid(d)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
        EXPECT_EQ(Grid(d)->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        EXPECT_EQ(Grid(d)->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // Three entries with the tick column: the columns share the grid's width.
        EXPECT_TRUE(Grid(d)->ColumnAutoWidth());
        EXPECT_EQ(h->sectionResizeMode(1), QHeaderView::Stretch);
        EXPECT_EQ(h->sectionSize(0), 41);
        EXPECT_EQ(Ticked(d), std::vector<int>{});
    });
}

TEST_F(MultipleSelectionTest, WhatAcceptingReturns)
{
    struct AcceptCase {
        const char* what;
        std::string sql;
        bool multiple;
        QString search; // typed and searched before the drive's clicks; empty: none
        std::function<void(TF_PesquisaGlobal5Report&)> act;
        Keys expected;
    };
    auto accept = [](TF_PesquisaGlobal5Report& d) { QTest::mouseClick(d.B_OK, Qt::LeftButton); };
    const std::string oneRow = "select 0 SEL, codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado "
                               "where codigo_almoxarifado = 3";
    const std::string nullKey =
        "select 0 SEL, decode(codigo_almoxarifado, 3, null, codigo_almoxarifado) \"Código\", nome \"Nome\", ativo "
        "from korva_mat.almoxarifado where codigo_empresa in (1, 2) order by codigo_almoxarifado";
    const std::vector<AcceptCase> cases{
        {"one row, not ticked", oneRow, true, {}, accept, Keys{{"3"}}},
        {"several rows, none ticked: an empty list", kTicks, true, {}, accept, Keys{std::vector<std::string>{}}},
        {"ticked rows in result order", kTicks, true, {},
         [&](TF_PesquisaGlobal5Report& d) {
             ClickTick(d, 3);
             ClickTick(d, 0);
             accept(d);
         },
         Keys{{"1", "10"}}},
        {"a ticked row whose key is empty ends the list", nullKey, true, {},
         [&](TF_PesquisaGlobal5Report& d) {
             for (int row : {0, 2, 3})
                 ClickTick(d, row);
             accept(d);
         },
         Keys{{"1"}}},
        {"an empty result, multiple selection", kTicks, true, QStringLiteral("nada assim"), accept,
         Keys{std::vector<std::string>{}}},
        {"an empty result, single selection", kSingle, false, QStringLiteral("nada assim"), accept,
         Keys{std::vector<std::string>{}}},
        {"single selection: the current row", kSingle, false, {},
         [&](TF_PesquisaGlobal5Report& d) {
             test::Press(Grid(d), Qt::Key_Down);
             test::Press(Grid(d), Qt::Key_Return);
         },
         Keys{{"2"}}},
        {"cancelled", kTicks, true, {},
         [&](TF_PesquisaGlobal5Report& d) {
             ClickTick(d, 0);
             test::Press(Grid(d), Qt::Key_Escape);
         },
         std::nullopt},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->Word_Search->SetText(QString()); // kept from one use to the next
        const Keys keys = Run(c.sql, c.multiple, [&](TF_PesquisaGlobal5Report& d) {
            if (!c.search.isEmpty()) {
                Search(d, c.search);
                ASSERT_EQ(test::GridRows(Grid(d)), 0);
            }
            c.act(d);
        });
        EXPECT_EQ(keys, c.expected);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(MultipleSelectionTest, ResultFieldCountsAfterTheTickColumnOrAmongAllColumns)
{
    auto second = [](TParametrosPesquisa& p) { p.ResultField = Variant(2); };
    auto accept = [](TF_PesquisaGlobal5Report& d) { test::Press(Grid(d), Qt::Key_Return); };
    EXPECT_EQ(Run(kSingle, false, accept, second), Keys{{"Central"}});
    EXPECT_EQ(Run(kTicks, true,
                  [&](TF_PesquisaGlobal5Report& d) {
                      ClickTick(d, 1);
                      accept(d);
                  },
                  second),
              Keys{{"Filial Norte"}});
}

TEST_F(MultipleSelectionTest, FirstSearchAtShowNeverClosesTheDialog)
{
    const std::string oneRow = "select 0 SEL, codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado "
                               "where codigo_almoxarifado = 10";
    const Keys keys = Run(oneRow, true, [&](TF_PesquisaGlobal5Report& d) {
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Codes(d), std::vector<int>{10});
        // A search the user starts with one row accepts it.
        Search(d, QStringLiteral("sul"));
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
    });
    EXPECT_EQ(keys, Keys{{"10"}});
}

TEST_F(MultipleSelectionTest, SearchWithSeveralRowsStaysOpenAndDropsTheTicks)
{
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        ClickTick(d, 0);
        test::Press(Grid(d), Qt::Key_Down);
        QTest::keyClick(Grid(d), Qt::Key_Space);
        EXPECT_EQ(Ticked(d), (std::vector<int>{0, 1}));
        Search(d, QStringLiteral("central"));
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_TRUE(d.Word_Search->hasFocus()) << "a search that stops leaves the focus in the field";
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 10}));
        EXPECT_EQ(Ticked(d), std::vector<int>{});
        EXPECT_EQ(d.Query.RecNo(), 1);
        EXPECT_EQ(d.Query.SQL()[4], "WHERE Upper(\"Nome\") LIKE '%CENTRAL%' ");
    });
}

TEST_F(MultipleSelectionTest, DoubleClickTicksTheRowAndReturnsItWithTheEarlierTicks)
{
    const Keys keys = Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        ClickTick(d, 0);
        ClickTick(d, 5);
        test::DoubleClickRow(Grid(d), 3, 2);
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
    });
    EXPECT_EQ(keys, (Keys{{"1", "10", "12"}}));

    // Single selection: the double-clicked row alone.
    EXPECT_EQ(Run(kSingle, false, [&](TF_PesquisaGlobal5Report& d) { test::DoubleClickRow(Grid(d), 2, 2); }),
              Keys{{"3"}});
    // An empty grid: a double click does nothing.
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        Search(d, QStringLiteral("nada assim"));
        QTest::mouseDClick(Grid(d)->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
    });
}

TEST_F(MultipleSelectionTest, TickButtonsWalkEveryRowAndKeepTheCurrentOne)
{
    const Keys keys = Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        test::Press(Grid(d), Qt::Key_Down);
        test::Press(Grid(d), Qt::Key_Down);
        ClickTick(d, 0);
        ASSERT_EQ(d.Query.RecNo(), 1);
        test::Press(Grid(d), Qt::Key_Down);
        QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(Ticked(d), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(d.Query.RecNo(), 2);
        EXPECT_EQ(Grid(d)->CurrentRow(), 1);
        QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(Ticked(d), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        QTest::mouseClick(d.b_DesmarcarTodos, Qt::LeftButton);
        EXPECT_EQ(Ticked(d), std::vector<int>{});
        QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(d.Query.RecNo(), 2);
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(keys, (Keys{{"1", "2", "3", "10", "11", "12"}}));
    // On an empty result they do nothing.
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        Search(d, QStringLiteral("nada assim"));
        QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_TRUE(reported.empty());
    });
}

// The ticks change the dialog's copy of the rows only: a SEL column read from
// a table keeps its stored values, and the statement's own 1s count as ticks.
TEST_F(MultipleSelectionTest, TicksNeverReachTheDatabase)
{
    const std::string stored = "select codigo_empresa SEL, codigo_almoxarifado \"Código\", nome \"Nome\" "
                               "from korva_mat.almoxarifado where codigo_empresa in (1, 2) order by codigo_almoxarifado";
    auto companies = [] {
        db::Query q("Data_Base");
        q.SetSQL({"select codigo_almoxarifado, codigo_empresa from korva_mat.almoxarifado order by 1"});
        q.Open();
        std::vector<std::pair<int, int>> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsInteger());
        return rows;
    };
    const auto before = companies();
    // Companies 1 and 2 as SEL: the rows of company 1 come ticked; a 2 is no tick.
    EXPECT_EQ(Run(stored, true, [&](TF_PesquisaGlobal5Report& d) { QTest::mouseClick(d.B_OK, Qt::LeftButton); }),
              (Keys{{"1", "2", "4", "10", "12"}}));
    EXPECT_EQ(Run(stored, true,
                  [&](TF_PesquisaGlobal5Report& d) {
                      ClickTick(d, 2);
                      QTest::mouseClick(d.B_OK, Qt::LeftButton);
                  }),
              (Keys{{"1", "2", "3", "4", "10", "12"}}));
    EXPECT_EQ(Run(stored, true,
                  [&](TF_PesquisaGlobal5Report& d) {
                      QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
                      QTest::mouseClick(d.B_OK, Qt::LeftButton);
                  }),
              Keys{std::vector<std::string>{}});
    EXPECT_EQ(companies(), before);
}

TEST_F(MultipleSelectionTest, EachClickOnASituationSearchesAgain)
{
    const Keys keys = Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        d.Word_Search->SetText(QString());
        EXPECT_EQ(d.Query.SQL().back(), " AND ATIVO = 1 ");
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);
        EXPECT_EQ(d.Query.SQL().back(), "");
        EXPECT_EQ(Codes(d), kAll);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        // Inativos alone: the one inactive row, and a search the user started
        // with one row accepts it.
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);
        EXPECT_EQ(d.Query.SQL().back(), " AND ATIVO = 0 ");
        EXPECT_EQ(d.GetModalResult(), ui::mrOk);
    });
    EXPECT_EQ(keys, Keys{{"4"}});
}

TEST_F(MultipleSelectionTest, BothSituationsListEveryRowInactiveOnesInRed)
{
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        d.Word_Search->SetText(QString());
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);
        EXPECT_EQ(d.Query.SQL().back(), "");
        ASSERT_EQ(Codes(d), kAll);
        const CustomDrawCell focused = Colours(d, 0);
        EXPECT_EQ(focused.textColor, QColor(Qt::white));
        EXPECT_EQ(focused.background, QColor(10, 36, 106));
        EXPECT_EQ(Colours(d, 1).textColor, QColor(Qt::black));
        EXPECT_FALSE(Colours(d, 1).background.isValid());
        EXPECT_EQ(Colours(d, 3).textColor, QColor(Qt::red)); // 4 Central Desativado
        test::Press(Grid(d), Qt::Key_Down);
        EXPECT_EQ(Colours(d, 0).textColor, QColor(Qt::black));
        EXPECT_EQ(Colours(d, 1).background, QColor(10, 36, 106));
    });
    // Without the filter every row is black.
    const std::string noFlag = "select 0 SEL, codigo_almoxarifado \"Código\", nome \"Nome\", codigo_empresa \"Empresa\" "
                               "from korva_mat.almoxarifado order by codigo_almoxarifado";
    Run(noFlag, true, [&](TF_PesquisaGlobal5Report& d) {
        EXPECT_FALSE(d.pnlAtivo->isVisible());
        EXPECT_EQ(d.Query.SQL().back(), O);
        ASSERT_EQ(test::GridRows(Grid(d)), 8);
        for (int r = 1; r < 8; ++r)
            EXPECT_EQ(Colours(d, r).textColor, QColor(Qt::black)) << r;
        // Four entries with the tick column: each column takes its content's width.
        EXPECT_FALSE(Grid(d)->ColumnAutoWidth());
        EXPECT_EQ(Grid(d)->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        EXPECT_GE(Grid(d)->columnWidth(1), 50);
        EXPECT_EQ(Grid(d)->columnWidth(0), 41);
    });
}

TEST_F(MultipleSelectionTest, NeitherSituationIsRefusedAndNothingChanges)
{
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        ClickTick(d, 2);
        const Lines before = d.Query.SQL();
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);
        ASSERT_EQ(services.messages->shown.size(), 1u);
        const ui::MessageRequest& box = services.messages->shown[0];
        EXPECT_EQ(box.text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(box.type, ui::MsgDlgType::Information);
        EXPECT_EQ(box.buttons, std::vector<ui::MsgDlgBtn>{ui::MsgDlgBtn::OK});
        EXPECT_EQ(d.Query.SQL(), before);
        EXPECT_EQ(Ticked(d), std::vector<int>{2});
        // F3 is refused the same way.
        test::Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(services.messages->shown.size(), 2u);
        EXPECT_EQ(Ticked(d), std::vector<int>{2});
    });
    // The next show starts again from "Ativos" alone, without a box.
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        EXPECT_TRUE(d.chkAtivos->Checked());
        EXPECT_FALSE(d.chkInativos->Checked());
        EXPECT_EQ(d.Query.SQL().back(), " AND ATIVO = 1 ");
    });
    EXPECT_EQ(services.messages->shown.size(), 2u);
}

TEST_F(MultipleSelectionTest, AtivoMentionedOnlyInTheStatementsOwnConditionSwitchesTheFilterOn)
{
    const std::string inner = "select 0 SEL, codigo_almoxarifado \"Código\", nome \"Nome\" "
                              "from korva_mat.almoxarifado where ativo = 1 and codigo_empresa in (1, 2)";
    // Then the result must deliver the column: without it the first search
    // fails, and Open ends with nothing, silently.
    QTimer safety; // closes the window should it ever show
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] { dlg->SetModalResult(ui::mrCancel); });
    safety.start(0);
    dlg->parametrosPesquisa.Sql = inner;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_EQ(dlg->Open(), std::nullopt);
    EXPECT_FALSE(dlg->pnlAtivo->isHidden());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->Query.Active());
    EXPECT_TRUE(reported.empty());
    ExpectDefaults();
    // A named flag column of another name is used as given.
    const std::string named = "select 0 SEL, codigo_almoxarifado \"Código\", nome \"Nome\", ativo \"SITUACAO\" "
                              "from korva_mat.almoxarifado where codigo_empresa in (1, 2) order by codigo_almoxarifado";
    Run(named, true,
        [&](TF_PesquisaGlobal5Report& d) {
            EXPECT_EQ(d.Query.SQL().back(), " AND SITUACAO = 1 ");
            EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código", "Nome"}));
            EXPECT_EQ(Codes(d), kActive);
        },
        [](TParametrosPesquisa& p) { p.nomeCampoAtivo = "SITUACAO"; });
    EXPECT_TRUE(reported.empty());
}

TEST_F(MultipleSelectionTest, FailuresInsideOpenAreSwallowed)
{
    struct FailureCase {
        const char* what;
        std::string sql;
        bool multiple;
        int defaultOperator = 3;
    };
    // 0 SEL, nine data columns and the active flag.
    std::string eleven = "select 0 SEL";
    for (int i = 1; i <= 9; ++i)
        eleven += ", codigo_almoxarifado \"C" + std::to_string(i) + "\"";
    eleven += ", ativo from korva_mat.almoxarifado where codigo_almoxarifado = 1";
    std::string twelve = eleven;
    twelve.replace(twelve.find(", ativo"), 0, ", nome \"Nome\"");
    const std::vector<FailureCase> cases{
        {"a faulty statement", "select nada from korva_mat.nao_existe", true},
        {"more columns than the grid", twelve, true},
        {"more columns than the grid, single selection", eleven, false},
        // The first search, before the dialog shows, fails without an operator.
        {"a failing first search", kTicks, true, 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        dlg->OnShow = [&](QObject*) { shown = true; };
        QTimer safety; // closes the window should it ever show
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&] { dlg->SetModalResult(ui::mrCancel); });
        safety.start(0);
        dlg->parametrosPesquisa.Sql = c.sql;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = c.multiple;
        dlg->parametrosPesquisa.DefaultOperator = Variant(c.defaultOperator);
        EXPECT_EQ(dlg->Open(), std::nullopt);
        EXPECT_FALSE(shown);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_FALSE(dlg->Query.Active());
        ExpectDefaults();
    }
    dlg->OnShow = ui::Bind(dlg, &TF_PesquisaGlobal5Report::FormShow);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(services.messages->shown.empty());

    // Eleven columns fit in multiple selection: nine data columns shown.
    Run(eleven, true, [&](TF_PesquisaGlobal5Report& d) {
        for (int i = 1; i <= 9; ++i)
            EXPECT_FALSE(Grid(d)->isColumnHidden(i)) << i;
        EXPECT_TRUE(Grid(d)->isColumnHidden(10));
        EXPECT_EQ(d.ComboBox1->count(), 9);
    });
    // No SEL column: accepting several rows fails while gathering, with an empty list.
    const std::string noSel = "select 1 \"Marca\", codigo_almoxarifado \"Código\" from korva_mat.almoxarifado";
    EXPECT_EQ(Run(noSel, true, [&](TF_PesquisaGlobal5Report& d) { QTest::mouseClick(d.B_OK, Qt::LeftButton); }),
              Keys{std::vector<std::string>{}});
}

TEST_F(MultipleSelectionTest, SingleSelectionHidesTheTicks)
{
    const Keys keys = Run(kSingle, false, [&](TF_PesquisaGlobal5Report& d) {
        EXPECT_FALSE(d.pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(Grid(d)->isColumnHidden(0));
        EXPECT_FALSE(Grid(d)->isColumnHidden(1));
        EXPECT_FALSE(Grid(d)->isColumnHidden(2));
        EXPECT_TRUE(Grid(d)->isColumnHidden(3));
        EXPECT_EQ(Grid(d)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
        EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Código", "Nome"}));
        // Space ticks nothing here.
        test::Press(Grid(d), Qt::Key_Space);
        EXPECT_EQ(Codes(d), kActive);
        test::Press(Grid(d), Qt::Key_Down);
        test::Press(Grid(d), Qt::Key_Down);
        test::Press(Grid(d), Qt::Key_Return);
    });
    EXPECT_EQ(keys, Keys{{"3"}});
}

TEST_F(MultipleSelectionTest, SearchTextAndCaseModeKeptTheBoxesReset)
{
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);
        d.RadioIdentico->SetChecked(true);
        d.Word_Search->SetText(QStringLiteral("Norte"));
        test::Press(d.Word_Search, Qt::Key_Escape);
    });
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        EXPECT_EQ(d.Word_Search->selectedText(), QStringLiteral("Norte"));
        EXPECT_TRUE(d.RadioIdentico->Checked());
        EXPECT_TRUE(d.chkAtivos->Checked());
        EXPECT_FALSE(d.chkInativos->Checked());
        EXPECT_EQ(d.Query.SQL()[4], "WHERE \"Nome\" LIKE '%Norte%' ");
        EXPECT_EQ(Codes(d), (std::vector<int>{2, 12}));
    });
}

TEST_F(MultipleSelectionTest, FailedUserSearchIsReportedAndTheWindowStays)
{
    Run(kTicks, true, [&](TF_PesquisaGlobal5Report& d) {
        EXPECT_TRUE(reported.empty());
        // The user empties the operator: the search fails.
        d.ComboBox2->SetItemIndex(-1);
        d.Word_Search->SetText(QStringLiteral("x"));
        test::Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_FALSE(d.Query.Active());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    });
}

} // namespace
} // namespace korva::search
