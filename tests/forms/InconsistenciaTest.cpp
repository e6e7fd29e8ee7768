// An error of the online accounting posting reaching the error handler on a
// real server session: the recorded inconsistencies listed instead of the
// error dialog, cleared afterwards also when the list fails, and printed as a
// list read back from the PDF.
#include "framework/errors/TF_Erro.h"
#include "framework/forms/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"
#include "platform/report/PageList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "server/Session.h"
#include "server/SessionCore.h"
#include "tests/support/PdfText.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/TestServices.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace korva;
using forms::F_ProcessarContabilizacaoInconsistencia;
using forms::TF_ProcessarContabilizacaoInconsistencia;
using test::PdfText;

namespace {

constexpr const char* kTabela = "korva_fis.inconsistencia_contabilizacao";

// Counts the times each kind of window appears on the screen, and has each
// looked at and closed from inside its modal loop, as a user closes it: the
// list with Esc, the error dialog with its OK button. (A creation step
// processes the waiting messages, so a timer armed before the command would
// run too early.)
class Screen : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || e->spontaneous())
            return false;
        if (auto* list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(o)) {
            ++lists;
            QTimer::singleShot(0, list, [this, list] { closeList(*list); });
        } else if (auto* dialog = qobject_cast<errors::TF_Erro*>(o)) {
            ++dialogs;
            QTimer::singleShot(0, dialog, [this, dialog] { closeDialog(*dialog); });
        }
        return false;
    }

    int lists = 0;
    int dialogs = 0;
    std::function<void(TF_ProcessarContabilizacaoInconsistencia&)> onList;
    std::function<void(errors::TF_Erro&)> onDialog;

private:
    void closeList(TF_ProcessarContabilizacaoInconsistencia& w)
    {
        if (!QTest::qWaitForWindowActive(&w))
            ADD_FAILURE() << "the list never became active";
        else if (auto look = std::exchange(onList, nullptr))
            look(w);
        w.cxGrid1->setFocus();
        QTest::keyClick(w.cxGrid1, Qt::Key_Escape);
        if (w.InModalLoop() && w.GetModalResult() == ui::mrNone) {
            ADD_FAILURE() << "Esc left the list open";
            w.SetModalResult(ui::mrAbort);
        }
    }
    void closeDialog(errors::TF_Erro& d)
    {
        if (auto look = std::exchange(onDialog, nullptr))
            look(d);
        d.SpeedButton1->Click();
    }
};

// What the session runs of the posting's statements, in order, as SQLite
// sees them: the posting error itself, the recording, the list's query, the
// clearing and the deletion.
class StatementLog {
public:
    explicit StatementLog(server::Session& session) : db_(session.State().Db())
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::Trace, this);
    }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }

    std::vector<std::string> steps;

private:
    static int Trace(unsigned, void* self, void* stmt, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        const QString s = QString::fromUtf8(sql ? sql : "").trimmed();
        auto has = [&](const char* t) { return s.contains(QLatin1String(t), Qt::CaseInsensitive); };
        auto& steps = static_cast<StatementLog*>(self)->steps;
        if (has("korva_r_simula_erro_ctb"))
            steps.push_back("erro");
        else if (has("korva_r_grava_inconsistencia"))
            steps.push_back("grava");
        else if (has("korva_r_zera_inconsistencia"))
            steps.push_back("zera");
        else if (has("inconsistencia_contabilizacao") && s.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            steps.push_back("lista");
        else if (has("inconsistencia_contabilizacao") && s.startsWith(QLatin1String("delete"), Qt::CaseInsensitive))
            steps.push_back("apaga");
        return 0;
    }
    sqlite3* db_;
};

// The rows a grid shows, its visible columns in their order joined by "|".
QStringList GridRows(const QTableView& grid)
{
    const QAbstractItemModel* m = grid.model();
    const QHeaderView* h = grid.horizontalHeader();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                cells << m->index(r, h->logicalIndex(v)).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// Longer than the grid's 250 characters and than a printed line, with an
// empty line between its two paragraphs.
const QString kLonga = QString::fromUtf8(
    "Histórico padrão 118 inativo: o lançamento de receita não pôde ser gerado para a nota fiscal.\n"
    "\n"
    "Verifique o cadastro de históricos padrão e a regra de contabilização da espécie, que aponta para o "
    "histórico inativo desde o último fechamento. Depois de corrigir o cadastro, contabilize o documento "
    "outra vez; os demais documentos do lote já foram lançados e não serão duplicados. Fim da mensagem.");

class PostingError : public ::testing::Test {
protected:
    PostingError()
    {
        fx.Exec("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz Comercial Ltda')");
        // As the module's start-up installs it.
        app.OnException = [this](QObject* s, const Exception& e) { dialog.Translate(s, e); };
        svc.printDialog->pdfPath = dir.filePath("lista.pdf");
        qApp->installEventFilter(&shows);
    }

    ~PostingError() override
    {
        qApp->removeEventFilter(&shows);
        fx.ClearFault();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Record(double chave, const char* especie, const char* documento, const QString& descricao, const char* data)
    {
        fx.Exec("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia(:e, :d, :c, :esp, :doc, :descr); END;",
                {{"E", Variant(1.0)},
                 {"D", Variant(*TryStrToDate(data))},
                 {"C", Variant(chave)},
                 {"ESP", Variant(especie)},
                 {"DOC", Variant(documento)},
                 {"DESCR", Variant(descricao.toStdString())}});
    }

    // A window's command that runs into an error with this text, as a button
    // handler does: the error goes through the dispatch point to the handler.
    void RunCommandFailingWith(const std::string& message)
    {
        ui::SpeedButton button;
        button.OnClick = [&](QObject*) { throw EDatabaseError(message); };
        button.Click();
    }

    // A command whose statement the online posting rejects on the server.
    void RunPostingCommand()
    {
        ui::SpeedButton button;
        button.OnClick = [](QObject*) {
            db::Query q("Data_Base");
            q.SetSQL({"BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.simula_erro_ctb('Lote 12 rejeitado'); END;"});
            q.ExecSQL();
        };
        button.Click();
    }

    std::string Count() { return fx.Scalar(std::string("select count(*) n from ") + kTabela); }
    std::size_t Pending() { return fx.EmbeddedSession().State().pending.size(); }
    // The server's date as its own text, for the printed period.
    std::string ServerDay() { return fx.Scalar("select to_char(sysdate, 'DD/MM/YYYY') d from dual"); }

    test::ModuleFixture fx;
    ui::Application app;
    test::TestServices svc;
    errors::TF_Erro dialog{nullptr};
    QTemporaryDir dir;
    Screen shows;
};

TEST_F(PostingError, ListsTheRecordedInconsistenciesInsteadOfTheDialogAndClearsThem)
{
    // An ordinary error first: what the dialog holds must survive the posting error.
    RunCommandFailingWith("ORA-20001: Saldo insuficiente");
    ASSERT_EQ(shows.dialogs, 1);
    const QString memo = dialog.Memo1->Text();

    Record(11, "NF", "123", QStringLiteral("Conta não encontrada"), "16/03/2024");
    Record(10, "DP", "124", kLonga, "15/03/2024");
    bool looked = false;
    shows.onList = [&](TF_ProcessarContabilizacaoInconsistencia& w) {
        looked = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        EXPECT_EQ(w.size(), QSize(885, 560));
        EXPECT_EQ(w.B_Sair->geometry(), QRect(1, 0, 65, 26));
        EXPECT_EQ(w.B_Imprime->geometry(), QRect(74, 0, 65, 26));
        EXPECT_EQ(w.B_Imprime->Hint(), QStringLiteral("Imprimir o relatório"));

        const QHeaderView* h = w.cxGrid1->horizontalHeader();
        QStringList titles;
        std::vector<int> widths;
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (h->isSectionHidden(c))
                continue;
            titles << w.cxGrid1->model()->headerData(c, Qt::Horizontal).toString();
            widths.push_back(h->sectionSize(c));
            EXPECT_EQ(w.cxGrid1->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        }
        EXPECT_EQ(titles, QStringList({"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        widths.pop_back(); // the description takes the rest
        EXPECT_EQ(widths, (std::vector<int>{76, 74, 69, 126, 146}));
        // By date, then species; the description cut at 250 characters.
        EXPECT_EQ(GridRows(*w.cxGrid1), QStringList({"1|15/03/2024|10|DP|124|" + kLonga.left(250),
                                                     "1|16/03/2024|11|NF|123|Conta não encontrada"}));
        EXPECT_EQ(w.cxGrid1Total->text().toStdString(), "Total:2");
        EXPECT_LT(w.cxGrid1Total->geometry().right(), 76);

        // Where the cell cuts the description, its tooltip holds the whole
        // text; where it shows it all, there is none.
        const QAbstractItemModel* m = w.cxGrid1->model();
        int descricao = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!h->isSectionHidden(c) && m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Descrição"))
                descricao = c;
        ASSERT_GE(descricao, 0);
        EXPECT_EQ(m->index(0, descricao).data(Qt::ToolTipRole).toString(), kLonga);
        EXPECT_FALSE(m->index(1, descricao).data(Qt::ToolTipRole).isValid());
        for (int c = 0; c < m->columnCount(); ++c) {
            if (c != descricao) {
                EXPECT_FALSE(m->index(0, c).data(Qt::ToolTipRole).isValid()) << c;
            }
        }
        // A column narrowed below the short text cuts it too.
        w.cxGrid1->horizontalHeader()->setStretchLastSection(false);
        w.cxGrid1->setColumnWidth(descricao, 30);
        EXPECT_EQ(m->index(1, descricao).data(Qt::ToolTipRole).toString(), QStringLiteral("Conta não encontrada"));
    };
    RunPostingCommand();
    EXPECT_TRUE(looked);
    EXPECT_EQ(shows.lists, 1);
    // No dialog, and what it holds is the ordinary error's.
    EXPECT_EQ(shows.dialogs, 1);
    EXPECT_EQ(dialog.Memo1->Text(), memo);
    EXPECT_EQ(dialog.MensagemTecnica(), "ORA-20001: Saldo insuficiente");
    EXPECT_TRUE(svc.messages->shown.empty());
    // The server's data is cleared and the window released.
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(Pending(), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(PostingError, WithNothingRecordedTheListRunsButNeverShows)
{
    StatementLog log(fx.EmbeddedSession());
    RunPostingCommand();
    EXPECT_EQ(shows.lists, 0);
    EXPECT_EQ(shows.dialogs, 0);
    // The list's query runs when the window is made and again in the flow.
    EXPECT_EQ(log.steps, (std::vector<std::string>{"erro", "grava", "lista", "lista", "zera", "apaga"}));
    EXPECT_TRUE(svc.messages->shown.empty());
}

// A failure on the list's way releases what was made, clears the server's
// data (unless the recording itself failed, which ends the flow at once) and
// goes on: past the error handler it reaches the default error box.
TEST_F(PostingError, AFailingListStillReleasesAndClearsThenTheErrorGoesOn)
{
    struct Case {
        const char* name;
        const char* faultOn;
        bool afterTheWindowIsMade; // the fault comes while the window is being created
        std::vector<std::string> steps;
        std::size_t pendingAfter;
    };
    const std::string fault = "ORA-01115: IO error reading block from file 6";
    const Case cases[] = {
        {"query fails when the window is made", kTabela, false, {"erro", "grava", "zera", "apaga"}, 0},
        {"query fails when the flow reopens it", kTabela, true, {"erro", "grava", "lista", "zera", "apaga"}, 0},
        // The create handler reads the company's name: its error is the flow's, not a second box.
        {"create handler fails", "korva_fis.empresa", false, {"erro", "grava", "lista", "zera", "apaga"}, 0},
        {"recording fails", "korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia", false, {"erro", "grava"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx.Exec("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
        Record(10, "DP", "124", QStringLiteral("Conta não encontrada"), "15/03/2024");
        svc.messages->shown.clear();
        QPointer<QWidget> made;
        if (c.afterTheWindowIsMade) {
            // Runs while the window's creation processes the waiting messages.
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w))
                        made = w;
                fx.SetFault(c.faultOn, fault);
            });
        } else {
            fx.SetFault(c.faultOn, fault);
        }
        StatementLog log(fx.EmbeddedSession());
        RunPostingCommand();
        fx.ClearFault();

        EXPECT_EQ(log.steps, c.steps);
        ASSERT_EQ(svc.messages->shown.size(), 1u);
        EXPECT_EQ(svc.messages->shown[0].text.toStdString(), fault);
        EXPECT_EQ(shows.lists, 0);
        EXPECT_EQ(shows.dialogs, 0);
        EXPECT_EQ(Count(), "0");
        EXPECT_EQ(Pending(), c.pendingAfter);
        EXPECT_EQ(!made.isNull(), c.afterTheWindowIsMade);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(made.isNull());
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    }
}

// Only the marker in capitals, anywhere in the text, takes the posting path.
TEST_F(PostingError, OnlyTheExactMarkerTakesThePostingPath)
{
    struct Case {
        std::string message;
        bool list;
    };
    const Case cases[] = {
        {"ORA-20999: ctb_online: Lote 12 rejeitado", false},
        {"ORA-20999: Ctb_Online: Lote 12 rejeitado", false},
        {"ORA-06512: at line 7\nfalha na integração CTB_ONLINE do lote 12", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Record(10, "DP", "124", QStringLiteral("Conta não encontrada"), "15/03/2024");
        const int lists = shows.lists;
        const int dialogs = shows.dialogs;
        shows.onDialog = [&](errors::TF_Erro& d) { EXPECT_EQ(d.MensagemTecnica(), c.message); };
        RunCommandFailingWith(c.message);
        EXPECT_EQ(shows.lists - lists, c.list ? 1 : 0);
        EXPECT_EQ(shows.dialogs - dialogs, c.list ? 0 : 1);
        // The dialog's path leaves the posting's data alone.
        EXPECT_EQ(Pending(), c.list ? 0u : 1u);
        fx.Exec("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
    }
}

TEST_F(PostingError, TheFooterCountsEveryRowWithThousandsGrouping)
{
    for (int i = 1; i <= 1234; ++i)
        fx.Exec("insert into korva_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie) values (1, :c, 'NF')",
                {{"C", Variant(double(i))}});
    TF_ProcessarContabilizacaoInconsistencia w(nullptr);
    w.AfterConstruction();
    EXPECT_EQ(w.cxGrid1Total->text().toStdString(), "Total:1.234");
}

// The header names the session's company only for a user who may see it.
TEST_F(PostingError, TheHeaderNamesOnlyACompanyOfTheUsersRights)
{
    fx.Exec("insert into korva_fis.empresa (codigo_empresa, razao_social) values (3, 'Sem Acesso Ltda')");
    for (const auto& [empresa, cabecalho] : {std::pair{3.0, QString()}, {1.0, QStringLiteral("MATRIZ COMERCIAL LTDA")}}) {
        fx.Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;", {{"E", Variant(empresa)}});
        TF_ProcessarContabilizacaoInconsistencia w(nullptr);
        w.AfterConstruction();
        EXPECT_EQ(w.sEmpresaContabil, cabecalho) << empresa;
    }
}

// The printed list: the header the window fills, every column, the whole
// description wrapped, the footer, read back from the PDF the print dialog
// chose.
TEST_F(PostingError, PrintsTheListThroughThePrintDialog)
{
    Record(11, "NF", "123", QStringLiteral("Conta não encontrada"), "16/03/2024");
    Record(10, "DP", "124", kLonga, "15/03/2024");
    const std::string dia = ServerDay();
    shows.onList = [&](TF_ProcessarContabilizacaoInconsistencia& w) {
        EXPECT_EQ(w.sEmpresaContabil, QStringLiteral("MATRIZ COMERCIAL LTDA"));
        QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
    };
    RunPostingCommand();
    ASSERT_EQ(svc.printDialog->calls.size(), 1u);
    EXPECT_TRUE(svc.printDialog->calls[0].printToFileAllowed);
    EXPECT_TRUE(svc.messages->shown.empty());

    const QString text = PdfText(dir.filePath("lista.pdf"));
    const QStringList lines = text.split('\n');
    auto lineOf = [&](const QString& pattern) {
        const QRegularExpression re(pattern);
        for (int i = 0; i < lines.size(); ++i)
            if (re.match(lines[i]).hasMatch())
                return i;
        return -1;
    };
    EXPECT_GE(lineOf("^\\s+Relação Inconsistências Contabilização$"), 0) << text.toStdString();
    EXPECT_GE(lineOf("^\\s*Empresa: MATRIZ COMERCIAL LTDA$"), 0) << text.toStdString();
    EXPECT_GE(lineOf(QString::fromStdString("^\\s*Período: " + dia + " a " + dia + "$")), 0) << text.toStdString();
    EXPECT_GE(lineOf("^\\s*Empresa\\s+Data\\s+Chave\\s+Espécie\\s+Documento\\s+Descrição$"), 0) << text.toStdString();
    const int first = lineOf("^\\s*1\\s+15/03/2024\\s+10\\s+DP\\s+124\\s+Histórico padrão 118");
    const int second = lineOf("^\\s*1\\s+16/03/2024\\s+11\\s+NF\\s+123\\s+Conta não encontrada$");
    ASSERT_GE(first, 0) << text.toStdString();
    ASSERT_GT(second, first) << text.toStdString();
    // The whole description, beyond the grid's 250 characters, over several
    // lines of its column between the two rows.
    QStringList description;
    for (int i = first; i < second; ++i) {
        const QString part = lines[i].mid(lines[first].indexOf(QStringLiteral("Histórico"))).trimmed();
        if (!part.isEmpty())
            description << part;
    }
    EXPECT_GE(description.size(), 5) << text.toStdString();
    EXPECT_EQ(description.join(' '), kLonga.simplified()) << text.toStdString();
    EXPECT_GE(lineOf("^Korva - Sistemas Corporativos - RB\\s+Emissão: 15/03/2023\\s+Pag\\.:\\s+1\\s*$"), 0) << text.toStdString();
}

// Where the printed list puts its parts on the A4 page, in millimetres from
// the sheet's corner (margins 6.35 at the top and sides, 19.05 at the foot).
TEST_F(PostingError, ThePrintedListKeepsItsLayout)
{
    fx.Exec("insert into korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)"
            " values (1, to_date('15/03/2024', 'DD/MM/YYYY'), 10, 'DP', '124', :d)",
            {{"D", Variant(kLonga.toStdString())}});
    fx.Exec("insert into korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)"
            " values (1, to_date('16/03/2024', 'DD/MM/YYYY'), 11, 'NF', '123', 'Conta')");
    TF_ProcessarContabilizacaoInconsistencia w(nullptr);
    w.AfterConstruction();
    const auto pages = w.Relatorio.GeneratePages();
    ASSERT_EQ(pages->Count(), 1);
    const report::Page& page = pages->At(0);
    EXPECT_NEAR(page.WidthMm(), 210.079, 1e-6);
    EXPECT_NEAR(page.HeightMm(), 296.863, 1e-6);

    const double m = 6.35;
    const double foot = 296.863 - 19.05 - 5.027;
    struct Place {
        QString text;
        double left, top; // of the text's frame; NAN: not checked
        double right;     // for right-aligned texts, else NAN
    };
    const Place places[] = {
        {QStringLiteral("Relação Inconsistências Contabilização"), NAN, m + 11.377, m + 99.748 + 97.102},
        {QStringLiteral("Empresa:"), m + 0.794, m + 20.638, NAN},
        {w.sEmpresaContabil, m + 15.610, m + 20.638, NAN},
        {QStringLiteral("Período:"), m + 2.117, m + 25.4, NAN},
        {w.sPeriodoContabil, m + 15.610, m + 25.4, NAN},
        {QStringLiteral("Data"), m + 13.229, m + 33.338, NAN},
        {QStringLiteral("Chave"), m + 40.217, m + 33.338, NAN},
        {QStringLiteral("Descrição"), m + 107.950, m + 33.338, NAN},
        {QStringLiteral("15/03/2024"), m + 13.229, m + 38.1, NAN},
        {QStringLiteral("10"), NAN, m + 38.1, m + 30.956 + 17.463},
        {QStringLiteral("DP"), m + 49.213, m + 38.1, NAN},
        {QStringLiteral("124"), m + 86.519, m + 38.1, NAN},
        {QStringLiteral("Korva - Sistemas Corporativos - RB"), m, foot + 0.529, NAN},
        {QStringLiteral("Emissão:"), m + 138.377, foot + 0.529, NAN},
        {QStringLiteral("15/03/2023"), m + 153.723, foot + 0.529, NAN},
        {QStringLiteral("1"), NAN, foot + 0.529, m + 194.998 + 1.852},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.text.toStdString());
        const report::DrawOp* op = nullptr;
        for (const report::DrawOp* o : page.OpsOf(report::OpKind::Text))
            if (page.Text(*o) == p.text && (std::isnan(p.top) || std::abs(o->Top() - p.top) < 0.01))
                op = o;
        ASSERT_NE(op, nullptr);
        if (!std::isnan(p.left)) {
            EXPECT_NEAR(op->Left(), p.left, 0.01);
        }
        if (!std::isnan(p.right)) {
            EXPECT_NEAR(op->Left() + op->Width(), p.right, 0.01);
        }
    }
    // The description: its lines one under another from the row's top, the
    // empty line kept (one gap twice the others), the next row below the last.
    std::vector<double> tops;
    for (const report::DrawOp* o : page.OpsOf(report::OpKind::Text))
        if (std::abs(o->Left() - (m + 107.950)) < 0.01 && o->Top() > m + 38 && o->Top() < foot)
            tops.push_back(o->Top());
    tops.pop_back(); // the second row's
    ASSERT_GE(tops.size(), 5u);
    EXPECT_NEAR(tops[0], m + 38.1, 0.01);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < tops.size(); ++i)
        gaps.push_back(tops[i] - tops[i - 1]);
    const double line = *std::min_element(gaps.begin(), gaps.end());
    EXPECT_EQ(std::count_if(gaps.begin(), gaps.end(), [&](double g) { return std::abs(g - 2 * line) < 0.01; }), 1);
    EXPECT_EQ(std::count_if(gaps.begin(), gaps.end(), [&](double g) { return std::abs(g - line) < 0.01; }),
              static_cast<long>(gaps.size()) - 1);
    const report::DrawOp* next = page.FindText(QStringLiteral("16/03/2024"));
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->Top(), tops.back() + line, 0.01);
}

} // namespace
