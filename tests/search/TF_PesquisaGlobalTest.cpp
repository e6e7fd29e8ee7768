// The oldest search dialog: the caller's statement with its WordSearch
// parameter, the search modes, and the sort that rewrites the statement's
// own text, driven as a user would.
#include "DialogDriver.h"
#include "SearchDatabase.h"

#include "framework/search/DBGrid.h"
#include "framework/search/TF_PesquisaGlobal.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolButton.h"

#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace korva::search {
namespace {

using Lines = std::vector<std::string>;
using Drive = std::function<void(TF_PesquisaGlobal&)>;

// Companies 1 and 2, inactive ones included: 1 Central, 2 Filial Norte,
// 3 Depósito D'Ávila, 4 Central Desativado, 10 Central Sul,
// 11 almoxarifado de peças, 12 Peças Norte.
const std::string kWord = "select codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado "
                          "where upper(nome) like :WordSearch and codigo_empresa in (1, 2) order by codigo_almoxarifado";
const std::vector<int> kAll{1, 2, 3, 4, 10, 11, 12};

const std::string kAsc = " ASC /* ORDER ASC */";
const std::string kDesc = " DESC /* ORDER DESC */";

// The statement's one line with each run of blanks as one blank: every sort
// keeps the blank before "where" and adds its own.
std::string Squeezed(const Lines& lines)
{
    EXPECT_EQ(lines.size(), 1u);
    std::string out;
    for (char c : lines.empty() ? std::string() : lines[0])
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

class OldestSearchDialogTest : public test::DialogFixture<TF_PesquisaGlobal> {
protected:

    // The caller's part: the statement into the query, the two fields, Open.
    Variant Run(const Drive& drive, const std::string& sql = kWord, bool wordSearch = true, int resultField = 1)
    {
        dlg->Query.SetSQLText(sql);
        dlg->ResultField = resultField;
        dlg->WordSearch = wordSearch;
        Variant result;
        test::RunModal(*dlg, [&] { result = dlg->Open(); }, [&] { drive(*dlg); });
        EXPECT_FALSE(dlg->Query.Active()) << "the query stays open after Open";
        return result;
    }

    static std::vector<int> Codes(TF_PesquisaGlobal& d) { return test::Codes(d.DBGrid1); }
    static std::string Pattern(TF_PesquisaGlobal& d) { return d.Query.ParamByName("WordSearch").Value().AsString(); }
    static void Search(TF_PesquisaGlobal& d, const QString& text)
    {
        d.Word_Search->SetText(text);
        QTest::mouseClick(d.B_Pesquisa, Qt::LeftButton);
    }

};

TEST_F(OldestSearchDialogTest, WindowAsCreated)
{
    EXPECT_EQ(dlg->Caption(), QStringLiteral("Pesquisa "));
    EXPECT_EQ(dlg->Label1->Caption(), QStringLiteral("Modo de Pesquisa:"));
    EXPECT_EQ(dlg->RadioButton1->Caption(), QStringLiteral("Conteúdo"));
    EXPECT_EQ(dlg->RadioButton2->Caption(), QStringLiteral("Iniciado por"));
    EXPECT_EQ(dlg->RadioButton3->Caption(), QStringLiteral("Finalizado por"));
    EXPECT_TRUE(dlg->RadioButton1->Checked());
    EXPECT_EQ(dlg->B_Pesquisa->Caption(), QStringLiteral("&Pesquisar"));
    EXPECT_TRUE(dlg->B_Pesquisa->isEnabled());
    EXPECT_TRUE(dlg->Query.SQL().empty());
    EXPECT_EQ(dlg->Query.DatabaseName(), "Data_Base");
    // Esc and F3 belong to the grid only.
    EXPECT_FALSE(dlg->PopupMenu1->IsAttachedTo(dlg));
    EXPECT_TRUE(dlg->PopupMenu1->IsAttachedTo(dlg->DBGrid1));
    EXPECT_EQ(dlg->Pesquisar1->Caption(), QStringLiteral("&Pesquisar"));
    EXPECT_EQ(dlg->Pesquisar2->Caption(), QStringLiteral("&Localizar"));
    EXPECT_EQ(dlg->Pesquisar2->ShortCut(), QKeySequence(Qt::Key_Return));
    EXPECT_TRUE(dlg->PopupMenu2->IsAttachedTo(dlg->Panel1));
}

struct ModeCase {
    ui::RadioButton* TF_PesquisaGlobal::*mode;
    const char* emptyPattern;
    const char* centralPattern;
    std::vector<int> centralCodes;
};

TEST_F(OldestSearchDialogTest, PatternPerSearchMode)
{
    const ModeCase cases[] = {
        {&TF_PesquisaGlobal::RadioButton1, "%%", "%CENTRAL%", {1, 4, 10}},
        {&TF_PesquisaGlobal::RadioButton2, "%", "CENTRAL%", {1, 4, 10}},
        {&TF_PesquisaGlobal::RadioButton3, "%", "%CENTRAL", {1}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.emptyPattern);
        (dlg->*c.mode)->SetChecked(true);
        dlg->Word_Search->SetText(QStringLiteral("left over"));
        Run([&](TF_PesquisaGlobal& d) {
            // Every show starts from an empty field and its pattern.
            EXPECT_TRUE(d.Word_Search->Text().isEmpty());
            EXPECT_TRUE(d.Word_Search->hasFocus());
            EXPECT_EQ(Pattern(d), c.emptyPattern);
            EXPECT_EQ(Codes(d), kAll);
            const Lines statement = d.Query.SQL();
            Search(d, QStringLiteral("  central "));
            EXPECT_EQ(Pattern(d), c.centralPattern);
            EXPECT_EQ(Codes(d), c.centralCodes);
            EXPECT_EQ(d.Query.SQL(), statement) << "the pattern never goes into the text";
            EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        });
    }
}

TEST_F(OldestSearchDialogTest, EnterInTheSearchRowSearchesAndMovesToTheGrid)
{
    const Variant v = Run([&](TF_PesquisaGlobal& d) {
        test::Focus(d.Word_Search);
        QTest::keyClicks(d.Word_Search, "norte");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(Pattern(d), "%NORTE%");
        EXPECT_EQ(Codes(d), (std::vector<int>{2, 12}));
        EXPECT_TRUE(d.DBGrid1->hasFocus());
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 12);
}

TEST_F(OldestSearchDialogTest, EscAndF3ActOnlyInTheGrid)
{
    const Variant v = Run([&](TF_PesquisaGlobal& d) {
        d.Word_Search->SetText(QStringLiteral("sul"));
        test::Press(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(Pattern(d), "%%");
        test::Press(d.Word_Search, Qt::Key_Escape);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        test::Press(d.RadioButton2, Qt::Key_Escape);
        EXPECT_EQ(d.GetModalResult(), ui::mrNone);
        test::Press(d.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(Pattern(d), "%SUL%");
        EXPECT_EQ(Codes(d), std::vector<int>{10});
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        EXPECT_EQ(d.GetModalResult(), ui::mrCancel);
    });
    EXPECT_TRUE(v.IsNull());
}

TEST_F(OldestSearchDialogTest, ThreeClicksOnOneTitleGoAscendingDescendingAscending)
{
    const std::string head = "select codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado "
                             "where upper(nome) like :WordSearch and codigo_empresa in (1, 2) order by ";
    const std::vector<int> byName{1, 4, 10, 3, 2, 12, 11};
    const std::vector<int> byNameDesc(byName.rbegin(), byName.rend());
    struct Click {
        int column;
        std::string order;
        std::vector<int> codes;
    };
    const Click clicks[] = {
        {1, "\"Nome\"" + kAsc, byName},
        {1, "\"Nome\"" + kDesc, byNameDesc},
        {1, "\"Nome\"" + kAsc, byName},
        {0, "\"Código\"" + kAsc, kAll},
        {0, "\"Código\"" + kDesc, std::vector<int>(kAll.rbegin(), kAll.rend())},
    };
    Run([&](TF_PesquisaGlobal& d) {
        for (const Click& c : clicks) {
            SCOPED_TRACE(c.order);
            test::ClickTitle(d.DBGrid1, c.column);
            EXPECT_EQ(Squeezed(d.Query.SQL()), head + c.order);
            EXPECT_EQ(Codes(d), c.codes);
            EXPECT_EQ(d.DBGrid1->CurrentRow(), 0);
        }
    });
    EXPECT_TRUE(services.messages->shown.empty());
}

TEST_F(OldestSearchDialogTest, TitleClickAfterASearchKeepsTheParameter)
{
    Run([&](TF_PesquisaGlobal& d) {
        Search(d, QStringLiteral("central"));
        test::ClickTitle(d.DBGrid1, 1);
        EXPECT_EQ(Pattern(d), "%CENTRAL%");
        EXPECT_EQ(Codes(d), (std::vector<int>{1, 4, 10}));
        test::ClickTitle(d.DBGrid1, 1);
        EXPECT_EQ(Pattern(d), "%CENTRAL%");
        EXPECT_EQ(Codes(d), (std::vector<int>{10, 4, 1}));
    });
}

TEST_F(OldestSearchDialogTest, AnOrderThatIsExactlyTheQuotedColumnIsDropped)
{
    const std::string byName = "select codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado "
                               "where upper(nome) like :WordSearch and codigo_empresa in (1, 2) order by \"Nome\"";
    Run(
        [&](TF_PesquisaGlobal& d) {
            EXPECT_EQ(Codes(d), (std::vector<int>{1, 4, 10, 3, 2, 12, 11}));
            test::ClickTitle(d.DBGrid1, 1);
            EXPECT_EQ(d.Query.SQL(), Lines{"select codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado  "
                                           "where upper(nome) like :WordSearch and codigo_empresa in (1, 2)"});
            EXPECT_EQ(test::GridRows(d.DBGrid1), 7);
            // The next click sorts ascending again.
            test::ClickTitle(d.DBGrid1, 1);
            EXPECT_EQ(Squeezed(d.Query.SQL()), "select codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado "
                                               "where upper(nome) like :WordSearch and codigo_empresa in (1, 2) order by \"Nome\"" +
                                                   kAsc);
            EXPECT_EQ(Codes(d), (std::vector<int>{1, 4, 10, 3, 2, 12, 11}));
        },
        byName);
}

// "where" inside a column name takes the split astray: the database refuses
// the result, the user is told, and the statement that ran before is back.
TEST_F(OldestSearchDialogTest, AFailingSortRestoresTheTextWithErroNoFiltro)
{
    const std::string nowhere = "select codigo_almoxarifado \"Código\", nome \"Nowhere\" from korva_mat.almoxarifado "
                                "where upper(nome) like :WordSearch and codigo_empresa in (1, 2) order by 1";
    Run(
        [&](TF_PesquisaGlobal& d) {
            Search(d, QStringLiteral("norte"));
            const Lines before = d.Query.SQL();
            test::ClickTitle(d.DBGrid1, 0);
            ASSERT_EQ(services.messages->shown.size(), 1u);
            const ui::MessageRequest& box = services.messages->shown[0];
            EXPECT_EQ(box.text, QStringLiteral("Erro no filtro!"));
            EXPECT_EQ(box.type, ui::MsgDlgType::Error);
            EXPECT_EQ(box.buttons, std::vector<ui::MsgDlgBtn>{ui::MsgDlgBtn::OK});
            EXPECT_EQ(d.Query.SQL(), before);
            EXPECT_TRUE(d.Query.Active());
            EXPECT_EQ(Pattern(d), "%NORTE%");
            EXPECT_EQ(Codes(d), (std::vector<int>{2, 12}));
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_TRUE(d.isVisible());
        },
        nowhere);
    EXPECT_TRUE(reported.empty()) << "the failed sort stops silently";
}

TEST_F(OldestSearchDialogTest, GetResultsHoldsTheLastAcceptedRow)
{
    const Variant v = Run(
        [&](TF_PesquisaGlobal& d) {
            test::Press(d.DBGrid1, Qt::Key_Down);
            test::DoubleClickRow(d.DBGrid1, 2, 0);
        },
        kWord, true, 2);
    EXPECT_EQ(v.AsString(), "Depósito D'Ávila");
    EXPECT_EQ(dlg->GetResults(1).AsInteger(), 3);
    EXPECT_EQ(dlg->GetResults(2).AsString(), "Depósito D'Ávila");
    EXPECT_THROW(dlg->GetResults(3), Exception);

    // A cancel leaves the last acceptance in place.
    const Variant cancelled = Run([&](TF_PesquisaGlobal& d) {
        test::Press(d.DBGrid1, Qt::Key_Down);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(cancelled.IsNull());
    EXPECT_EQ(dlg->GetResults(1).AsInteger(), 3);
}

TEST_F(OldestSearchDialogTest, WithoutWordSearchOnlyTheGrid)
{
    const std::string plain = "select codigo_almoxarifado \"Código\" from korva_mat.almoxarifado where ativo = 0";
    const Variant v = Run(
        [&](TF_PesquisaGlobal& d) {
            EXPECT_FALSE(d.Panel1->isVisible());
            EXPECT_FALSE(d.Pesquisar1->Enabled());
            EXPECT_TRUE(d.DBGrid1->hasFocus());
            test::Press(d.DBGrid1, Qt::Key_F3);
            EXPECT_TRUE(reported.empty());
            test::Press(d.DBGrid1, Qt::Key_Return);
        },
        plain, false);
    ASSERT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.AsInteger(), 4);
}

TEST_F(OldestSearchDialogTest, TypedTextOnlyEverFillsTheParameter)
{
    Run([&](TF_PesquisaGlobal& d) {
        const Lines statement = d.Query.SQL();
        Search(d, QStringLiteral("x' or 1=1 --"));
        EXPECT_EQ(d.Query.SQL(), statement);
        EXPECT_EQ(Pattern(d), "%X' OR 1=1 --%");
        EXPECT_EQ(Codes(d), std::vector<int>{});
        EXPECT_TRUE(reported.empty());
    });
}

} // namespace
} // namespace korva::search
