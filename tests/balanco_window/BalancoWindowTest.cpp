// The balance sheet window driven as a user drives it: the export's clock
// check, the defaults of a new window, the warehouse lines, the warehouse
// search, the period checks, print and preview, on a small database of two
// companies the demo user may see and one it may not.
#include "data/RotinasBanco.h"
#include "framework/forms/DBLookupComboBox.h"
#include "framework/forms/DateEdit.h"
#include "framework/print/RunProgress.h"
#include "framework/print/TF_Preview.h"
#include "framework/search/DBGrid.h"
#include "framework/search/QueryTableModel.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "module/ModuleLifecycle.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/report/CheckBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "tests/support/TestServices.h"
#include "platform/ui/ToolButton.h"
#include "reports/balanco/TF_RBalancoPatrimonialFinanceiro.h"
#include "server/RuntimeFunctions.h"
#include "server/Server.h"
#include "tests/support/PdfText.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/WorkbookReader.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace korva::balanco {
namespace {

using Window = TF_RBalancoPatrimonialFinanceiro;
using Codes = std::vector<double>;

constexpr double kHour = 3600;

// A local clock standing still at a given instant.
class FixedClock : public ui::IClockService {
public:
    explicit FixedClock(TDateTime at) : at_(at) {}
    TDateTime Now() override { return at_; }

private:
    TDateTime at_;
};

// A local clock running with the machine's, some seconds away from it. It
// reads the time only after the next millisecond has begun, so it is never
// read in the same instant as the server's clock before it.
class RunningClock : public ui::IClockService {
public:
    explicit RunningClock(double secondsAway) : away_(secondsAway) {}
    TDateTime Now() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return TDateTime{server::ServerNow(away_)};
    }

private:
    double away_;
};

// Counts the times a balance sheet window appears on the screen.
class ShowCounter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<Window*>(o))
            ++count;
        return false;
    }
    int count = 0;
};

// The warehouse statement of the search with its company condition.
std::string WarehouseStatement(const std::string& condicao)
{
    return std::string("  select tmp.codigo_almoxarifado \"Código\"    ,   tmp.nome \"Descrição\"                "
                       "from(select codigo_almoxarifado                  ,   nome                                 ,"
                       "   ativo                               from korva_mat.almoxarifado             where "
                       "korva.permissao_empresa(codigo_empresa) = 1            and not exists (select 1 from "
                       "korva.clausula_in c where c.chave = 1 and c.numero = almoxarifado.codigo_almoxarifado)"
                       "           ") +
           condicao + "          and ativo  = 1    " + "         order by codigo_almoxarifado asc " + "       )tmp  ";
}

class BalancoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto [code, name] : {std::pair{1, "Matriz"}, {2, "Filial Norte"}, {3, "Sem Acesso"}})
            fx.Exec("insert into korva_fis.empresa (codigo_empresa, razao_social) values (:c, :r)",
                    {{"C", Variant(code)}, {"R", Variant(name)}});
        // Warehouses: 1 and 3 active in company 1, 2 inactive there; 4 active and
        // 5 inactive in company 2; 6 active in company 3, which the user may not see.
        struct Almox {
            int codigo, empresa;
            const char* nome;
            int ativo;
        };
        for (const Almox& a : {Almox{1, 1, "Central", 1}, {2, 1, "Antigo", 0}, {3, 1, "Norte", 1},
                               {4, 2, "Filial", 1}, {5, 2, "Fechado", 0}, {6, 3, "Alheio", 1}})
            fx.ExecAsOwner("insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, ativo)"
                    " values (:c, :e, :n, :a)",
                    {{"C", Variant(a.codigo)}, {"E", Variant(a.empresa)}, {"N", Variant(a.nome)}, {"A", Variant(a.ativo)}});

        fx.dataBase.reset(); // the module brings its own Data_Base
        fx.PointModuleSettingsHere();
        module::StartUp();
        ASSERT_EQ(module::StartUpError(), "");
        module::SyncWithHost(fx.session->Handle());
        app = ui::Application::Instance();
        app->OnException = [this](QObject*, const Exception& e) { errors.push_back(e.Message()); };
        printDialog = services.printDialog;
        printDialog->pdfPath = dir.filePath("impresso.pdf");
        qApp->installEventFilter(&shows);
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&shows);
        fx.ClearFault();
        fx.SetClockOffset(0);
        module::LibExit();
        delete ui::Application::Instance(); // frees the windows left open
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::ModuleFixture::ClearModuleSettings();
    }

    void SetSessionCompany(int company)
    {
        fx.Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;", {{"E", Variant(double(company))}});
    }

    static void Activate(QWidget* w)
    {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void Focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }, 2000));
    }
    static bool HasFocus(QWidget* w)
    {
        return QTest::qWaitFor([&] { return w->hasFocus(); }, 2000);
    }

    // A non-modal window from the export, active.
    Window* OpenWindow()
    {
        AbreBalancoPatrimonialFinanceiro(false);
        Window* w = F_RBalancoPatrimonialFinanceiro;
        EXPECT_NE(w, nullptr);
        if (w)
            Activate(w);
        return w;
    }

    // Types the text into the warehouse list as keys; "\n" is Enter.
    static void TypeWarehouses(Window& w, const QString& text)
    {
        if (!w.isActiveWindow())
            Activate(&w);
        Focus(w.MAlmoxarifado);
        w.MAlmoxarifado->selectAll();
        QTest::keyClick(w.MAlmoxarifado, Qt::Key_Delete);
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                QTest::keyClick(w.MAlmoxarifado, Qt::Key_Return);
            QTest::keyClicks(w.MAlmoxarifado, parts[i]);
        }
    }

    // Presses a toolbar button of the window. A preview that opens is handed
    // to `inPreview` once it is up and closed afterwards, whatever happened.
    // Returns whether a preview appeared.
    bool Press(Window& w, ui::ToolButton* button, const std::function<void(print::TF_Preview&)>& inPreview = {})
    {
        bool seen = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            print::TF_Preview* p = print::F_Preview;
            if (!p || !p->isVisible() || !p->InModalLoop())
                return;
            timer.stop();
            seen = true;
            if (inPreview)
                inPreview(*p);
            if (print::F_Preview == p && p->InModalLoop())
                p->Close();
        });
        timer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        timer.stop();
        if (w.isVisible())
            Activate(&w);
        return seen;
    }

    // Presses the warehouse search button. The dialog is handed to `drive`
    // once it is active and cancelled afterwards unless `drive` closed it.
    // Returns whether the dialog appeared.
    bool Search(Window& w, const std::function<void(search::TF_PesquisaGlobal5&)>& drive)
    {
        bool seen = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            search::TF_PesquisaGlobal5* d = search::F_PesquisaGlobal5;
            if (!d->InModalLoop())
                return;
            timer.stop();
            seen = true;
            EXPECT_TRUE(QTest::qWaitFor([&] { return d->isActiveWindow(); }, 5000));
            if (drive)
                drive(*d);
            if (d->InModalLoop() && d->GetModalResult() == ui::mrNone)
                d->SetModalResult(ui::mrCancel);
        });
        timer.start();
        QTest::mouseClick(w.Btn_PesquisaAlmoxarifado, Qt::LeftButton);
        timer.stop();
        Activate(&w);
        return seen;
    }

    static std::vector<int> DialogCodes(search::TF_PesquisaGlobal5& d)
    {
        search::QueryTableModel* m = d.DBGrid1->Model();
        (void)QTest::qWaitFor([&] { return !m->canFetchMore(QModelIndex()); }, 1000);
        std::vector<int> codes;
        for (int r = 0; r < m->rowCount(); ++r)
            codes.push_back(m->index(r, 0).data().toInt());
        return codes;
    }

    // The values of key 1 of the keyed list, in ascending order.
    Codes Key1()
    {
        db::Query q("Data_Base");
        q.SetSQL({"select numero from korva.clausula_in where chave = 1 order by numero"});
        q.Open();
        Codes codes;
        for (; !q.Eof(); q.Next())
            codes.push_back(q.FieldByName("NUMERO").AsFloat());
        return codes;
    }
    void PutInKey1(int value)
    {
        data::InsereClausulaIn(1, Variant(value));
    }

    test::ModuleFixture fx;
    test::TestServices services;
    QTemporaryDir dir;
    ui::Application* app = nullptr;
    test::TestPrintDialogService* printDialog = nullptr;
    ShowCounter shows;
    std::vector<std::string> errors;
};

// ---------------------------------------------------------------- clock check

struct ClockCase {
    const char* name;
    double serverAway;     // seconds the server's clock runs ahead of the machine's
    double localAhead;     // seconds the local clock stands ahead of the machine's (fixed clock)
    bool runningLocal;     // the local clock runs with the machine's, serverAway behind the server
    bool shown;
};

// The boundary holds to the millisecond: a clock that must not be ahead of
// the other is read after it, never before.
const ClockCase kClockCases[] = {
    {"server three hours ahead", 3 * kHour, 0, true, true},
    {"local three hours ahead", 0, 3 * kHour, false, true},
    {"server three hours and one minute ahead", 3 * kHour + 60, 0, true, false},
    {"local three hours and one minute ahead", 0, 3 * kHour + 60, false, false},
};

TEST_F(BalancoWindowTest, ModalCallChecksTheServerClockThreeHoursEitherWay)
{
    for (const ClockCase& c : kClockCases) {
        SCOPED_TRACE(c.name);
        services.messages->shown.clear();
        errors.clear();
        shows.count = 0;
        fx.SetClockOffset(c.serverAway);
        if (c.runningLocal) {
            ui::Services::SetClock(std::make_unique<RunningClock>(0));
        } else {
            ui::Services::SetClock(std::make_unique<FixedClock>(TDateTime{server::ServerNow(c.localAhead)}));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A company query of the window would now fail, and report it.
        if (!c.shown)
            fx.SetFault("korva.permissao_empresa", "ORA-20999: consulta de empresas");

        bool driven = false;
        QPointer<Window> seenWindow;
        // Polls: the window's creation already processes messages, before the
        // window is shown or even known.
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            Window* w = F_RBalancoPatrimonialFinanceiro;
            if (!w || !w->InModalLoop() || !w->isVisible())
                return;
            timer.stop();
            driven = true;
            seenWindow = w;
            EXPECT_EQ(w->cbxEmpresa->currentText(), QStringLiteral("( 01) Matriz"));
            w->Close();
        });
        timer.start();
        AbreBalancoPatrimonialFinanceiro(true);
        timer.stop();
        fx.ClearFault();

        EXPECT_EQ(driven, c.shown);
        EXPECT_EQ(shows.count, c.shown ? 1 : 0);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        // Freed in either outcome.
        EXPECT_EQ(F_RBalancoPatrimonialFinanceiro, nullptr);
        if (c.shown) {
            EXPECT_TRUE(services.messages->shown.empty());
            EXPECT_TRUE(seenWindow.isNull());
        } else {
            ASSERT_EQ(services.messages->shown.size(), 1u);
            const auto& m = services.messages->shown.front();
            EXPECT_EQ(m.text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            EXPECT_EQ(m.type, ui::MsgDlgType::Warning);
            EXPECT_EQ(m.buttons, std::vector<ui::MsgDlgBtn>{ui::MsgDlgBtn::OK});
        }
    }
}

TEST_F(BalancoWindowTest, NonModalCallShowsTheWindowWhateverTheClocksAndStillReadsTheServerClock)
{
    fx.SetClockOffset(5 * 24 * kHour);
    services.clock->now = TDateTime{server::ServerNow(-3 * 24 * kHour)};
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->InModalLoop());
    EXPECT_TRUE(services.messages->shown.empty());
    EXPECT_TRUE(app->Owns(w));

    // The server's clock is asked even so: with the server failing the export fails.
    if (test::OnPostgres())
        GTEST_SKIP() << "a fault of every statement is a test aid of the embedded server only";
    fx.SetFault("*", "ORA-03114: not connected to ORACLE");
    EXPECT_THROW(AbreBalancoPatrimonialFinanceiro(false), EDatabaseError);
    fx.ClearFault();
    Window* unshown = F_RBalancoPatrimonialFinanceiro;
    ASSERT_NE(unshown, nullptr);
    EXPECT_NE(unshown, w);
    EXPECT_FALSE(unshown->isVisible());
    EXPECT_EQ(shows.count, 1);
}

TEST_F(BalancoWindowTest, TwoNonModalCallsMakeTwoWindowsAndTheVariableHoldsTheSecond)
{
    Window* first = OpenWindow();
    Window* second = OpenWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(F_RBalancoPatrimonialFinanceiro, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // Independent: each keeps its own lines.
    TypeWarehouses(*first, "1");
    TypeWarehouses(*second, "4");
    EXPECT_EQ(first->MAlmoxarifado->Lines(), QStringList{"1"});
    EXPECT_EQ(second->MAlmoxarifado->Lines(), QStringList{"4"});
}

// ---------------------------------------------------------------- defaults

TEST_F(BalancoWindowTest, ShowPutsTodayTheSessionCompanyAndAllLocalCompanies)
{
    services.clock->now = TDateTime{45000.75}; // 15/03/2023, 18:00
    SetSessionCompany(2);
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    for (forms::DateEdit* e : {w->Edt_DataInicio, w->Edt_DataFim, w->Edt_DataBase}) {
        EXPECT_EQ(e->Date().value, 45000.0) << e->objectName().toStdString();
        EXPECT_EQ(e->text(), QStringLiteral("15/03/2023"));
    }
    EXPECT_EQ(w->cbxEmpresa->KeyValue().AsDouble(), 2.0);
    EXPECT_EQ(w->cbxEmpresa->currentText(), QStringLiteral("( 02) Filial Norte"));
    EXPECT_EQ(w->cbxEmpresa->count(), 2); // company 3 is not the user's
    EXPECT_EQ(w->Q_Empresa.FieldByName("razao_social").AsString(), "( 02) Filial Norte");
    EXPECT_EQ(w->cbxEmpresaLocal->KeyValue().AsDouble(), 0.0);
    EXPECT_EQ(w->cbxEmpresaLocal->currentText(), QStringLiteral(" <Todas>"));
    EXPECT_EQ(w->cbxEmpresaLocal->count(), 3);
    EXPECT_FALSE(w->ChkBxOcultarSaldoZero->isChecked());
    EXPECT_TRUE(w->MAlmoxarifado->Lines().isEmpty());

    // Shown again: dates and companies start over, the lines and the option stay.
    w->Edt_DataInicio->SetDate(TDateTime{44900});
    w->cbxEmpresa->SetKeyValue(Variant(1.0));
    TypeWarehouses(*w, "3");
    QTest::mouseClick(w->ChkBxOcultarSaldoZero, Qt::LeftButton);
    services.clock->now = TDateTime{45001.25};
    w->hide();
    w->Show();
    EXPECT_EQ(w->Edt_DataInicio->Date().value, 45001.0);
    EXPECT_EQ(w->cbxEmpresa->KeyValue().AsDouble(), 2.0);
    EXPECT_EQ(w->MAlmoxarifado->Lines(), QStringList{"3"});
    EXPECT_TRUE(w->ChkBxOcultarSaldoZero->isChecked());
}

// ---------------------------------------------------------------- warehouse lines

struct LinesCase {
    const char* typed;
    Codes key1;
    const char* header;
};

TEST_F(BalancoWindowTest, RunWritesTheWarehouseLinesToKeyOneAndTheHeader)
{
    const LinesCase cases[] = {
        {"1\n\n4", {1, 4}, "1,4"},
        {"4\n4", {4, 4}, "4,4"},
        {"  4\n1", {1, 4}, "  4,1"},
        {"3\n\n", {3}, "3"},
        {"+1\n$A", {1, 10}, "+1,$A"},
    };
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeWarehouses(*w, c.typed);
        EXPECT_TRUE(Press(*w, w->B_Visualiza));
        EXPECT_EQ(Key1(), c.key1);
        EXPECT_EQ(w->AlmoxarifadoTexto(), c.header);
        EXPECT_EQ(w->Cabecalho().almoxarifado.toStdString(), c.header);
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(services.messages->shown.empty());
}

TEST_F(BalancoWindowTest, LineThatIsNotAnIntegerEndsTheCommandKeepingTheRowsBeforeIt)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1\nabc\n4");
    EXPECT_FALSE(Press(*w, w->B_Visualiza));
    EXPECT_EQ(errors, std::vector<std::string>{"'abc' is not a valid integer value"});
    EXPECT_EQ(Key1(), (Codes{1}));
    EXPECT_FALSE(w->Busy());

    // The same in a search: the dialog does not appear.
    errors.clear();
    TypeWarehouses(*w, "4\n1x\n1");
    EXPECT_FALSE(Search(*w, {}));
    EXPECT_EQ(errors, std::vector<std::string>{"'1x' is not a valid integer value"});
    EXPECT_EQ(Key1(), (Codes{4}));

    // Corrected, the window runs again.
    errors.clear();
    TypeWarehouses(*w, "4\n1");
    EXPECT_TRUE(Press(*w, w->B_Visualiza));
    EXPECT_EQ(Key1(), (Codes{1, 4}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(BalancoWindowTest, NoWarehouseLineWarnsAndPutsTheFocusInTheList)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    for (const char* typed : {"", "\n\n"}) {
        SCOPED_TRACE(testing::PrintToString(typed));
        services.messages->shown.clear();
        PutInKey1(99);
        TypeWarehouses(*w, typed);
        Focus(w->Edt_DataBase);
        EXPECT_FALSE(Press(*w, w->B_Visualiza));
        ASSERT_EQ(services.messages->shown.size(), 1u);
        EXPECT_EQ(services.messages->shown[0].text, QStringLiteral("Atenção! O Almoxarifado deve ser informado!."));
        EXPECT_EQ(services.messages->shown[0].type, ui::MsgDlgType::Warning);
        EXPECT_EQ(services.messages->shown[0].buttons, std::vector<ui::MsgDlgBtn>{ui::MsgDlgBtn::OK});
        EXPECT_TRUE(HasFocus(w->MAlmoxarifado));
        EXPECT_TRUE(Key1().empty());
        EXPECT_TRUE(printDialog->calls.empty());
    }
    EXPECT_TRUE(errors.empty());
}

// ---------------------------------------------------------------- search

TEST_F(BalancoWindowTest, SearchOffersTheActiveWarehousesNotListedAndAddsTheChosenOne)
{
    Window* w = OpenWindow(); // company 1
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1\n4");
    std::vector<std::string> sql;
    const bool seen = Search(*w, [&](search::TF_PesquisaGlobal5& d) {
        sql = d.Query.SQL();
        EXPECT_EQ(DialogCodes(d), std::vector<int>{3});
        EXPECT_TRUE(d.Panel1->isVisible()); // the word search
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    ASSERT_GE(sql.size(), 2u);
    EXPECT_EQ(sql[1], WarehouseStatement(" and  codigo_empresa = 1"));
    EXPECT_EQ(sql.back(), "ORDER BY \"Código\"");
    EXPECT_EQ(w->MAlmoxarifado->Lines(), (QStringList{"1", "4", "3"}));
    EXPECT_EQ(Key1(), (Codes{1, 4})); // the lines before the search
    EXPECT_TRUE(HasFocus(w->MAlmoxarifado));
    EXPECT_TRUE(errors.empty());
}

TEST_F(BalancoWindowTest, SearchForCompanyZeroHasNoCompanyConditionAndCancelChangesNothing)
{
    SetSessionCompany(0);
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    std::vector<std::string> sql;
    const bool seen = Search(*w, [&](search::TF_PesquisaGlobal5& d) {
        sql = d.Query.SQL();
        EXPECT_EQ(DialogCodes(d), (std::vector<int>{3, 4}));
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    ASSERT_GE(sql.size(), 2u);
    EXPECT_EQ(sql[1], WarehouseStatement(""));
    EXPECT_EQ(w->MAlmoxarifado->Lines(), QStringList{"1"});
    // Company 0 has no entry of its own in the list; it is still the run's company.
    EXPECT_EQ(w->cbxEmpresa->KeyValue().AsDouble(), 0.0);
    EXPECT_TRUE(Press(*w, w->B_Visualiza));
    EXPECT_EQ(w->Queries.Qr_Relatorio.ParamByName("CODIGO_EMPRESA").Value().AsDouble(), 0.0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BalancoWindowTest, SessionCompanyOutsideTheUsersRightsIsNeverRun)
{
    // Company 3 exists but is not the user's: the window starts on the first
    // company it lists, and the run and the warehouse search are that one's.
    SetSessionCompany(3);
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cbxEmpresa->currentIndex(), 0);
    EXPECT_EQ(w->cbxEmpresa->KeyValue().AsDouble(), 1.0);
    EXPECT_EQ(w->cbxEmpresa->currentText(), QStringLiteral("( 01) Matriz"));
    TypeWarehouses(*w, "1");
    std::vector<std::string> sql;
    EXPECT_TRUE(Search(*w, [&](search::TF_PesquisaGlobal5& d) { sql = d.Query.SQL(); }));
    ASSERT_GE(sql.size(), 2u);
    EXPECT_EQ(sql[1], WarehouseStatement(" and  codigo_empresa = 1"));
    EXPECT_TRUE(Press(*w, w->B_Visualiza));
    EXPECT_EQ(w->Queries.Qr_Relatorio.ParamByName("CODIGO_EMPRESA").Value().AsDouble(), 1.0);
    EXPECT_TRUE(errors.empty());
    w->close();

    // A user of no company gets an empty list and a refusal, not a blank header
    // over the session's company.
    fx.database->SetUser("ninguem", "senha-de-ninguem", {});
    std::unique_ptr<db::DriverSession> semEmpresa = fx.database->Login("ninguem", "senha-de-ninguem");
    module::SyncWithHost(semEmpresa->Handle());
    w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cbxEmpresa->count(), 0);
    EXPECT_TRUE(w->cbxEmpresa->KeyValue().IsEmptyOrNull());
    TypeWarehouses(*w, "1");
    services.messages->shown.clear();
    EXPECT_FALSE(Press(*w, w->B_Visualiza));
    ASSERT_EQ(services.messages->shown.size(), 1u);
    EXPECT_EQ(services.messages->shown[0].text, QStringLiteral("ATENÇÃO: O usuário não tem acesso a nenhuma empresa."));
    EXPECT_EQ(services.messages->shown[0].type, ui::MsgDlgType::Warning);
    EXPECT_FALSE(w->Queries.Qr_Relatorio.Active());
    EXPECT_TRUE(errors.empty());
    w->close();
    module::SyncWithHost(fx.session->Handle());
}

// ---------------------------------------------------------------- period

TEST_F(BalancoWindowTest, PeriodChecksWarnAndFocusAndWriteNothing)
{
    struct PeriodCase {
        double inicio, fim;
        const char* message;
        bool focusStart;
    };
    const double none = forms::DateEdit::kNullDate;
    const PeriodCase cases[] = {
        {none, none, "ATENÇÃO: É necessário informar a data inicial.", true},
        {45000, none, "ATENÇÃO: É necessário informar a data final.", false},
        {45000, 44999, "ATENÇÃO: A data final deve ser maior ou igual a data inicial.", true},
    };
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.message);
        services.messages->shown.clear();
        data::LimpaClausulaIn(1);
        PutInKey1(99);
        w->Edt_DataInicio->SetDate(TDateTime{c.inicio});
        w->Edt_DataFim->SetDate(TDateTime{c.fim});
        Focus(w->Edt_DataBase);
        EXPECT_FALSE(Press(*w, w->B_Visualiza));
        ASSERT_EQ(services.messages->shown.size(), 1u);
        EXPECT_EQ(services.messages->shown[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(HasFocus(c.focusStart ? w->Edt_DataInicio : w->Edt_DataFim));
        EXPECT_EQ(Key1(), Codes{99});
    }

    // One day is a period.
    services.messages->shown.clear();
    w->Edt_DataInicio->SetDate(TDateTime{45000});
    w->Edt_DataFim->SetDate(TDateTime{45000});
    EXPECT_TRUE(Press(*w, w->B_Visualiza));
    EXPECT_TRUE(services.messages->shown.empty());
    EXPECT_EQ(Key1(), Codes{1});
    EXPECT_TRUE(errors.empty());
}

// Dates that do not exist are refused as the field is left, with the focus
// kept; real ones and an empty field pass on.
TEST_F(BalancoWindowTest, DateFieldRefusesADayThatDoesNotExistWhenLeft)
{
    struct DateCase {
        const char* typed;
        bool refused;
    };
    const DateCase cases[] = {{"31022024", true}, {"29022023", true}, {"290220", true},
                              {"29022024", false}, {"", false}};
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.typed);
        services.messages->shown.clear();
        Focus(w->Edt_DataInicio);
        w->Edt_DataInicio->selectAll();
        QTest::keyClick(w->Edt_DataInicio, Qt::Key_Delete);
        QTest::keyClicks(w->Edt_DataInicio, QString::fromLatin1(c.typed));
        QTest::keyClick(w->Edt_DataInicio, Qt::Key_Tab);
        if (c.refused) {
            ASSERT_EQ(services.messages->shown.size(), 1u);
            EXPECT_EQ(services.messages->shown[0].text,
                      QStringLiteral("ATENÇÃO: %1 não é uma data válida.").arg(w->Edt_DataInicio->displayText()));
            EXPECT_EQ(services.messages->shown[0].type, ui::MsgDlgType::Warning);
            EXPECT_TRUE(HasFocus(w->Edt_DataInicio));
            EXPECT_EQ(w->Edt_DataInicio->selectedText(), w->Edt_DataInicio->displayText());
        } else {
            EXPECT_TRUE(services.messages->shown.empty());
            EXPECT_TRUE(HasFocus(w->Edt_DataFim));
        }
    }
    EXPECT_TRUE(w->Edt_DataInicio->IsBlank());
    EXPECT_TRUE(errors.empty());
}

// A run never reads an impossible date as "none", and needs a base date: the
// figures are valued at it.
TEST_F(BalancoWindowTest, RunRefusesImpossibleDatesAndAnEmptyBaseDate)
{
    struct RunCase {
        const char* inicio;
        const char* base;
        QString message;
        forms::DateEdit* Window::*field;
    };
    const RunCase cases[] = {
        {"31/02/2024", "29/02/2024", QStringLiteral("ATENÇÃO: 31/02/2024 não é uma data válida."), &Window::Edt_DataInicio},
        {"01/02/2024", "31/02/2024", QStringLiteral("ATENÇÃO: 31/02/2024 não é uma data válida."), &Window::Edt_DataBase},
        {"01/02/2024", "", QStringLiteral("ATENÇÃO: É necessário informar a data base."), &Window::Edt_DataBase},
    };
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        services.messages->shown.clear();
        data::LimpaClausulaIn(1);
        PutInKey1(99);
        w->Edt_DataInicio->setText(QString::fromLatin1(c.inicio));
        w->Edt_DataFim->setText(QStringLiteral("29/02/2024"));
        w->Edt_DataBase->setText(QString::fromLatin1(c.base));
        Focus(w->MAlmoxarifado);
        EXPECT_FALSE(Press(*w, w->B_Visualiza));
        ASSERT_EQ(services.messages->shown.size(), 1u);
        EXPECT_EQ(services.messages->shown[0].text, c.message);
        EXPECT_TRUE(HasFocus(w->*c.field));
        EXPECT_EQ(Key1(), Codes{99});
        EXPECT_TRUE(printDialog->calls.empty());
    }
    // A field left with a date that does not exist stops the command at the
    // guard: one warning, the field's own.
    services.messages->shown.clear();
    w->Edt_DataBase->setText(QStringLiteral("29/02/2024"));
    Focus(w->Edt_DataFim);
    w->Edt_DataFim->setText(QStringLiteral("30/02/2024"));
    EXPECT_FALSE(Press(*w, w->B_Imprime));
    ASSERT_EQ(services.messages->shown.size(), 1u);
    EXPECT_EQ(services.messages->shown[0].text, QStringLiteral("ATENÇÃO: 30/02/2024 não é uma data válida."));
    EXPECT_TRUE(HasFocus(w->Edt_DataFim));
    EXPECT_TRUE(printDialog->calls.empty());
    EXPECT_FALSE(w->Busy());
    EXPECT_TRUE(errors.empty());
}

// The host calls DBSync again while the window is open: the company lists'
// queries are closed under it. Picking an entry is harmless, the header
// still names the chosen companies, and the title stays in every language.
TEST_F(BalancoWindowTest, WindowOutlivesALaterDBSync)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    fx.Exec("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    module::SyncWithHost(fx.session->Handle());
    EXPECT_FALSE(w->Q_Empresa.Active());
    EXPECT_EQ(w->Caption(), QStringLiteral("Balanço Patrimonial (Financeiro)"));
    EXPECT_EQ(w->B_Visualiza->text(), QStringLiteral("&Ver"));

    Activate(w);
    Focus(w->cbxEmpresa);
    EXPECT_NO_THROW(QTest::keyClick(w->cbxEmpresa, Qt::Key_Down));
    EXPECT_NO_THROW(QTest::keyClick(w->cbxEmpresaLocal, Qt::Key_Down));
    EXPECT_EQ(w->cbxEmpresa->KeyValue().AsDouble(), 2.0);
    EXPECT_EQ(w->cbxEmpresaLocal->KeyValue().AsDouble(), 1.0);
    const BalancoCabecalho header = w->Cabecalho();
    EXPECT_EQ(header.empresa, QStringLiteral("( 02) Filial Norte"));
    EXPECT_EQ(header.empresaLocal, QStringLiteral("( 01) Matriz"));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(services.messages->shown.empty());

    // Shown again, the window opens its lists afresh.
    w->hide();
    w->Show();
    EXPECT_TRUE(w->Q_Empresa.Active());
    EXPECT_EQ(w->Caption(), QStringLiteral("Balanço Patrimonial (Financeiro)"));
}

// The host may leave the window open past LibExit: its commands then fail
// on the shared objects that went, and each failure reaches the user in the
// default error box, not the freed error dialog, nor nowhere.
TEST_F(BalancoWindowTest, AfterLibExitTheOpenWindowsErrorsReachTheDefaultBox)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    module::SyncWithHost(fx.session->Handle()); // the module's own handler, as the host has it
    module::LibExit();
    ASSERT_EQ(module::SharedObjectsAlive(), "");
    Activate(w);

    // The warehouse search: the shared dialog is gone.
    QTest::mouseClick(w->Btn_PesquisaAlmoxarifado, Qt::LeftButton);
    ASSERT_EQ(services.messages->shown.size(), 1u);
    EXPECT_EQ(services.messages->shown[0].text, QStringLiteral("A pesquisa não está mais disponível: o módulo foi encerrado."));
    // The report: the module's database is gone.
    EXPECT_FALSE(Press(*w, w->B_Visualiza));
    ASSERT_EQ(services.messages->shown.size(), 2u);
    EXPECT_FALSE(services.messages->shown[1].text.isEmpty());
    EXPECT_EQ(print::F_Preview, nullptr);
    EXPECT_FALSE(w->Busy());
    EXPECT_TRUE(errors.empty());
}

// ---------------------------------------------------------------- print and preview

TEST_F(BalancoWindowTest, PrintGoesThroughThePrintDialogToThePrinter)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    const QString pdf = dir.filePath("impresso.pdf");

    printDialog->answers.push_back(false); // cancelled: nothing printed
    EXPECT_FALSE(Press(*w, w->B_Imprime));
    ASSERT_EQ(printDialog->calls.size(), 1u);
    EXPECT_TRUE(printDialog->calls[0].printToFileAllowed);
    EXPECT_FALSE(QFile::exists(pdf));

    EXPECT_FALSE(Press(*w, w->B_Imprime));
    ASSERT_EQ(printDialog->calls.size(), 2u);
    EXPECT_TRUE(printDialog->calls[1].printToFileAllowed);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFile(pdf).size(), 0);
    EXPECT_EQ(w->Layout.ppReport.deviceType, "Printer");
    EXPECT_EQ(print::F_Preview, nullptr);
    EXPECT_TRUE(errors.empty());
}

// The printed pages carry the figures of the rows, as the routines value them
// on the server the session belongs to: the same pages on either server.
TEST_F(BalancoWindowTest, PrintedPagesShowTheFiguresOfTheRows)
{
    fx.Exec("insert into korva_fin.especie_titulo (sequencial_especie_titulo, descricao) values (1, 'Duplicata')");
    fx.Exec("insert into korva_fin.titulo_receber (sequencial_titulo_receber, sequencial_especie_titulo, codigo_empresa,"
            " codigo_empresa_local, origem, data_emissao, data_vencimento, valor_titulo, percentual_juros_mes)"
            " values (1, 1, 1, 1, 'F', to_date('16/03/2023', 'DD/MM/YYYY'), to_date('20/03/2023', 'DD/MM/YYYY'), 1234.56, 3)");
    fx.Exec("insert into korva_fin.recebimento_titulo (sequencial_titulo_receber, data, valor)"
            " values (1, to_date('18/03/2023', 'DD/MM/YYYY'), 34.56)");
    fx.Exec("insert into korva_mat.familia (codigo_familia, descricao) values (1, 'Geral')");
    fx.Exec("insert into korva_mat.grupo (codigo_familia, codigo_grupo, descricao) values (1, 1, 'Geral')");
    fx.Exec("insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, descricao, aplicacao_direta)"
            " values (1, 1, 1, 'Parafuso', 0)");
    fx.Exec("insert into korva_mat.estoque (codigo_almoxarifado, codigo_material) values (1, 1)");
    fx.Exec("insert into korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade)"
            " values (1, 1, to_date('01/03/2023', 'DD/MM/YYYY'), 7)");
    fx.Exec("insert into korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio)"
            " values (1, 1, to_date('01/01/2023', 'DD/MM/YYYY'), 86.244996)");

    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    w->Edt_DataInicio->SetDate(TDateTime{45000}); // 15/03/2023
    w->Edt_DataFim->SetDate(TDateTime{45010});
    w->Edt_DataBase->SetDate(TDateTime{45010});   // 25/03/2023
    TypeWarehouses(*w, "1");
    EXPECT_FALSE(Press(*w, w->B_Imprime));
    ASSERT_TRUE(errors.empty()) << errors.front();
    const QString text = test::PdfText(dir.filePath("impresso.pdf"));
    // 1,200.00 open, 5 days late at 3% a month: 1,206.00; 7 units at 86.244996: 603.71.
    for (const char* expected : {"( 01) Matriz", "15/03/2023 a 25/03/2023", "CONTAS A RECEBER", "1.206,00", "ESTOQUE", "603,71",
                                 "1.809,71"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(BalancoWindowTest, PreviewShowsTheReportAndReleasesThePreviewWindow)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    QPointer<print::TF_Preview> preview;
    EXPECT_TRUE(Press(*w, w->B_Visualiza, [&](print::TF_Preview& p) {
        preview = &p;
        EXPECT_EQ(print::F_Preview, &p);
        EXPECT_TRUE(w->Busy());
        EXPECT_EQ(w->Layout.ppReport.deviceType, "Screen");
    }));
    EXPECT_EQ(print::F_Preview, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.isNull(); }, 2000)) << "the preview window was not released";
    EXPECT_TRUE(printDialog->calls.empty());
    EXPECT_FALSE(w->Busy());
    EXPECT_TRUE(errors.empty());
}

// The preview offers "Exportar": the balanco tool's workbook of the run the
// preview shows, or its pages as PDF, with the success box.
TEST_F(BalancoWindowTest, PreviewExportsTheToolsWorkbookOrThePdf)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    const QString xlsx = dir.filePath("balanco.xlsx");
    const QString pdf = dir.filePath("balanco.pdf");
    services.saveDialog->answers = {xlsx, pdf};
    EXPECT_TRUE(Press(*w, w->B_Visualiza, [&](print::TF_Preview& p) {
        EXPECT_TRUE(p.B_Exportar->isVisible());
        EXPECT_TRUE(p.Exportar1->Visible());
        QTest::mouseClick(p.B_Exportar, Qt::LeftButton);
        QTest::mouseClick(p.B_Exportar, Qt::LeftButton);
    }));
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(services.saveDialog->calls.size(), 2u);
    EXPECT_TRUE(services.saveDialog->calls[0].fileName.endsWith(QStringLiteral("Balanço Patrimonial")));
    ASSERT_EQ(services.messages->shown.size(), 2u);
    EXPECT_EQ(services.messages->shown[0].text, QStringLiteral("Relatório exportado com sucesso"));

    const auto wb = test::ReadWorkbook(xlsx.toStdString());
    ASSERT_TRUE(wb.ok) << wb.error;
    ASSERT_EQ(wb.sheets.size(), 1u);
    EXPECT_EQ(wb.sheets[0].name, "Balanço Patrimonial");
    std::set<std::string> texts;
    for (const auto& [pos, cell] : wb.sheets[0].cells)
        texts.insert(cell.text);
    for (const char* t : {"Balanço Patrimonial (Financeiro)", "( 01) Matriz", "1", "ATIVO", "PASSIVO", "TOTAL DO ATIVO"})
        EXPECT_TRUE(texts.count(t)) << t;
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("( 01) Matriz"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CONTAS A RECEBER")));
}

TEST_F(BalancoWindowTest, SecondClickWhileThePreviewRunsIsRefusedSilently)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    TypeWarehouses(*w, "1");
    EXPECT_TRUE(Press(*w, w->B_Visualiza, [&](print::TF_Preview&) {
        // Reached as message processing during the run would reach it.
        w->B_Imprime->click();
        w->B_Visualiza->click();
        EXPECT_TRUE(print::F_Preview != nullptr);
    }));
    EXPECT_TRUE(printDialog->calls.empty());
    EXPECT_TRUE(services.messages->shown.empty());
    EXPECT_TRUE(errors.empty());
    // Over: print runs again.
    EXPECT_FALSE(Press(*w, w->B_Imprime));
    EXPECT_EQ(printDialog->calls.size(), 1u);
}

TEST_F(BalancoWindowTest, ZeroBalanceOptionReachesTheQueryAndTheReport)
{
    Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    w->Edt_DataInicio->SetDate(TDateTime{45000});
    w->Edt_DataFim->SetDate(TDateTime{45010});
    w->Edt_DataBase->SetDate(TDateTime{45005});
    TypeWarehouses(*w, "1");
    for (bool ocultar : {true, false}) {
        SCOPED_TRACE(ocultar);
        QTest::mouseClick(w->ChkBxOcultarSaldoZero, Qt::LeftButton);
        ASSERT_EQ(w->ChkBxOcultarSaldoZero->isChecked(), ocultar);
        EXPECT_TRUE(Press(*w, w->B_Visualiza));
        db::Query& q = w->Queries.Qr_Relatorio;
        EXPECT_TRUE(q.Active());
        const Variant v = q.ParamByName("ocultar_saldo_zero").Value();
        EXPECT_EQ(v.AsInteger(), ocultar ? 1 : 0);
        EXPECT_EQ(w->Layout.myCheckBoxSaldoZero->checked, ocultar);
        EXPECT_EQ(q.ParamByName("CODIGO_EMPRESA").Value().AsDouble(), 1.0);
        EXPECT_EQ(q.ParamByName("CODIGO_EMPRESA_LOCAL").Value().AsDouble(), 0.0);
        EXPECT_EQ(q.ParamByName("DATA_INICIAL").Value().AsDateTime().value, 45000.0);
        EXPECT_EQ(q.ParamByName("DATA_FINAL").Value().AsDateTime().value, 45010.0);
        EXPECT_EQ(q.ParamByName("DATA_BASE").Value().AsDateTime().value, 45005.0);
    }
    EXPECT_TRUE(errors.empty());
}


// ---------------------------------------------------------------- one moment per run, and a way out

// Another desktop of the same company: each post is a receivable and a
// payable of the same amount in one transaction, which leaves the
// accumulated result where it was.
class Poster {
public:
    explicit Poster(test::ModuleFixture& fx) : session_(fx.database->Login()) {}
    void PostPair(double amount)
    {
        const Variant key(static_cast<double>(1000 + ++posted_));
        session_->Execute("BEGIN"
                          " insert into korva_fin.titulo_receber (sequencial_titulo_receber, sequencial_especie_titulo,"
                          " codigo_empresa, codigo_empresa_local, origem, data_emissao, data_vencimento, valor_titulo,"
                          " percentual_juros_mes) values (:k, 1, 1, 1, 'F', to_date('16/03/2023', 'DD/MM/YYYY'),"
                          " to_date('30/04/2023', 'DD/MM/YYYY'), :v, 0);"
                          " insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
                          " origem, data_emissao, data_vencimento, valor_titulo) values (:k, 1, 1, 'M',"
                          " to_date('17/03/2023', 'DD/MM/YYYY'), to_date('30/04/2023', 'DD/MM/YYYY'), :v);"
                          " END;",
                          {{"K", key}, {"V", Variant(amount)}});
    }

private:
    std::unique_ptr<db::DriverSession> session_;
    int posted_ = 0;
};

class ConsistentRunTest : public BalancoWindowTest {
protected:
    void SetUp() override
    {
        BalancoWindowTest::SetUp();
        fx.Exec("insert into korva_fin.especie_titulo (sequencial_especie_titulo, descricao) values (1, 'Duplicata')");
        fx.Exec("insert into korva_fin.titulo_receber (sequencial_titulo_receber, sequencial_especie_titulo, codigo_empresa,"
                " codigo_empresa_local, origem, data_emissao, data_vencimento, valor_titulo, percentual_juros_mes)"
                " values (1, 1, 1, 1, 'F', to_date('16/03/2023', 'DD/MM/YYYY'), to_date('30/04/2023', 'DD/MM/YYYY'), 500, 0)");
        fx.Exec("insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, origem,"
                " data_emissao, data_vencimento, valor_titulo)"
                " values (1, 1, 1, 'M', to_date('17/03/2023', 'DD/MM/YYYY'), to_date('30/04/2023', 'DD/MM/YYYY'), 200)");
        w = OpenWindow();
        ASSERT_NE(w, nullptr);
        w->Edt_DataInicio->SetDate(TDateTime{45000}); // 15/03/2023
        w->Edt_DataFim->SetDate(TDateTime{45010});
        w->Edt_DataBase->SetDate(TDateTime{45010});
        TypeWarehouses(*w, "1");
        ownStep = w->Queries.BeforeStep;
    }
    void TearDown() override
    {
        print::RunProgress::ShowAfterMs() = 1000;
        if (auto* d = ui::LangDispatcher::Main())
            d->SetActiveLanguage(1);
        BalancoWindowTest::TearDown();
    }

    double Accumulated() { return w->Queries.Qr_Passivo.FieldByName("PREJUIZO_ACUMULADO").AsFloat(); }
    double Liabilities() { return w->Queries.Qr_Passivo.FieldByName("TOTAL_PASSIVO").AsFloat(); }
    // The test's own step after the window's.
    void AtEachStep(const std::function<void(ChainStep)>& also)
    {
        w->Queries.BeforeStep = [this, also](ChainStep s) {
            ownStep(s);
            if (also)
                also(s);
        };
    }

    Window* w = nullptr;
    std::function<void(ChainStep)> ownStep;
};

TEST_F(ConsistentRunTest, PairsPostedBetweenTheQueriesStayOutOfTheRun)
{
    Poster poster(fx);
    EXPECT_TRUE(Press(*w, w->B_Visualiza));
    const double accumulated = Accumulated();
    const double liabilities = Liabilities();
    EXPECT_EQ(accumulated, 300.0);
    // A desktop posts after the receivables are read and again before the payables.
    AtEachStep([&](ChainStep s) {
        if (s != ChainStep::Assets)
            poster.PostPair(250);
    });
    EXPECT_TRUE(Press(*w, w->B_Visualiza));
    EXPECT_EQ(Accumulated(), accumulated);
    EXPECT_EQ(Liabilities(), liabilities);
    // The next run reads the new moment: both pairs, and still the same result.
    AtEachStep({});
    EXPECT_FALSE(Press(*w, w->B_Imprime));
    EXPECT_EQ(Liabilities(), liabilities + 500);
    EXPECT_EQ(Accumulated(), accumulated);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

struct CancelCase {
    const char* name;
    std::optional<ChainStep> at; // none: while the pages are made
    bool escape;                 // Esc instead of the button
    int language;
    const char* part;            // as the progress window names it
    const char* message;
};

const CancelCase kCancelCases[] = {
    {"receivables, button", ChainStep::Assets, false, 1, "Calculando: contas a receber e bancos", "Operação cancelada pelo usuário."},
    {"inventory, Esc", ChainStep::Inventory, true, 1, "Calculando: estoque", "Operação cancelada pelo usuário."},
    {"liabilities, in English", ChainStep::Liabilities, false, 3, "Computing: liabilities", "Operation cancelled by the user."},
    {"pages", std::nullopt, false, 2, nullptr, "Operación cancelada por el usuario."},
};

TEST_F(ConsistentRunTest, CancelLeavesTheWindowAsItWasAndNoTransactionOpen)
{
    print::RunProgress::ShowAfterMs() = 0;
    Poster poster(fx);
    double liabilities = 200;
    for (const CancelCase& c : kCancelCases) {
        SCOPED_TRACE(c.name);
        ui::LangDispatcher::Main()->SetActiveLanguage(c.language);
        services.messages->shown.clear();
        std::atomic<bool> pressed{false};
        QString part;
        // The user's side: the progress window, once it names the part, is cancelled.
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() != QStringLiteral("F_Progresso") || !top->isVisible() || pressed)
                    continue;
                part = top->findChild<QLabel*>(QStringLiteral("L_Parte"))->text();
                if (!c.part || part != QString::fromUtf8(c.part))
                    continue;
                if (c.escape)
                    QTest::keyClick(top, Qt::Key_Escape);
                else
                    QTest::mouseClick(top->findChild<QPushButton*>(QStringLiteral("B_Cancelar")), Qt::LeftButton);
                pressed = true;
            }
        });
        user.start();
        // The chain waits at its step until the user has pressed.
        AtEachStep([&](ChainStep s) {
            if (c.at && s == *c.at)
                for (int i = 0; i < 2000 && !pressed; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        auto ownBeforePrint = w->Layout.ppReport.BeforePrint;
        if (!c.at)
            w->Layout.ppReport.BeforePrint = [&](report::Report& r) {
                ownBeforePrint(r);
                w->Progress()->Cancel();
            };
        EXPECT_FALSE(Press(*w, w->B_Visualiza));
        user.stop();
        w->Layout.ppReport.BeforePrint = ownBeforePrint;
        AtEachStep({});
        if (c.at) {
            EXPECT_TRUE(pressed) << part.toStdString();
        }
        ASSERT_EQ(services.messages->shown.size(), 1u);
        EXPECT_EQ(services.messages->shown[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->Busy());
        EXPECT_EQ(w->MAlmoxarifado->Lines(), QStringList{QStringLiteral("1")});
        EXPECT_EQ(w->Edt_DataBase->Date().value, 45010.0);
        // Nothing of the cancelled run is left open: the next one sees a new post.
        poster.PostPair(100);
        liabilities += 100;
        services.messages->shown.clear();
        EXPECT_TRUE(Press(*w, w->B_Visualiza));
        EXPECT_EQ(Liabilities(), liabilities);
        EXPECT_EQ(Accumulated(), 300.0);
        EXPECT_TRUE(services.messages->shown.empty());
    }
}

TEST_F(ConsistentRunTest, PostingErrorInsideTheRunIsRecordedAfterIt)
{
    fx.Exec("BEGIN korva_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia(1, to_date('16/03/2023', 'DD/MM/YYYY'), 7,"
            " 'NF', '123', 'Conta contábil não informada'); END;");
    fx.SetFault("korva_fin.pkg_titulo_receber.valor_atualizado", "ORA-20999: CTB_ONLINE: lançamento recusado");
    EXPECT_FALSE(Press(*w, w->B_Visualiza));
    fx.ClearFault();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("CTB_ONLINE"), std::string::npos) << errors[0];
    // The flow records on the same session right after: nothing of the run holds it.
    fx.Exec("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    EXPECT_EQ(fx.Scalar("select count(*) from korva_fis.inconsistencia_contabilizacao"), "1");
}

} // namespace
} // namespace korva::balanco
