// Start-up, DBSync and the connection's own set-up, on a real session of the
// embedded server.
#include "data/DataModuleLibrary.h"
#include "data/RotinasBanco.h"
#include "framework/errors/TF_Erro.h"
#include "framework/search/TF_PesquisaGlobal.h"
#include "framework/search/TF_PesquisaGlobal2.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "framework/search/TF_PesquisaGlobal5Report.h"
#include "module/ModuleLifecycle.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "tests/support/TestServices.h"
#include "tests/support/ModuleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace korva;

namespace {

// The module's objects with the installation's settings pointing at the fixture.
class Module : public ::testing::Test {
protected:
    // ASSERT_EQ on the start-up error matters here: a fatal failure in SetUp skips the test body,
    // so no test goes on to use DataModule_Library after a failed start.
    void SetUp() override
    {
        fx.dataBase.reset(); // the module brings its own Data_Base
        fx.PointModuleSettingsHere();
        // A format unlike the one the module sets, so the dd/mm/yyyy checked in the first test can
        // only come from StartUp.
        Settings().shortDateFormat = "yyyy-mm-dd";
        module::StartUp();
        ASSERT_EQ(module::StartUpError(), "");
    }
    // LibExit runs before the application object is deleted because that object owns the shared
    // ones. A test that has already called LibExit is fine, since a repeated call frees nothing
    // more.
    void TearDown() override
    {
        module::LibExit();
        delete ui::Application::Instance();
        test::ModuleFixture::ClearModuleSettings();
    }
    // Leaves one parameter row for SyncWithHost to collect. The order goes into n_value and
    // decides the place in the resulting list, whatever the order of insertion: rows given 3, 1, 2
    // come out as 1, 2, 3.
    void bdeRow(const std::string& name, const std::string& value, int order)
    {
        fx.Exec("insert into korva.korva_session (name, c_value, n_value) values (:n, :v, :o)",
                {{"N", Variant(name)}, {"V", Variant(value)}, {"O", Variant(order)}});
    }
    db::Database& database() { return data::DataModule_Library->Database1; }
    int language() { return data::DataModule_Library->siLangDispatcher_Main.ActiveLanguage(); }

    test::ModuleFixture fx;
    test::TestServices services;
};

TEST_F(Module, StartUpCreatesTheSharedObjectsInOrderAndSetsTheDateFormat)
{
    EXPECT_EQ(module::SharedObjectsAlive(),
              "F_PesquisaGlobal,F_PesquisaGlobal2,F_PesquisaGlobal5,F_PesquisaGlobal5Report,F_Erro,DataModule_Library");
    // Created in that order, each owned by the module's application object.
    const std::vector<QObject*> shared{search::F_PesquisaGlobal,        search::F_PesquisaGlobal2,
                                       search::F_PesquisaGlobal5,       search::F_PesquisaGlobal5Report,
                                       errors::F_Erro,                  data::DataModule_Library};
    std::vector<const void*> owned;
    // The application may own other objects too, so only the six shared ones are kept, in the
    // order it lists them.
    for (const void* o : ui::Application::Instance()->OwnedObjects())
        if (std::find(shared.begin(), shared.end(), o) != shared.end())
            owned.push_back(o);
    EXPECT_EQ(owned, std::vector<const void*>(shared.begin(), shared.end()));
    EXPECT_EQ(Settings().shortDateFormat, "dd/mm/yyyy");
    EXPECT_FALSE(database().Connected());
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(database().Params().Value("DEFAULT COMPANY"), "1");

    // Freed in the same order, each variable empty before its object goes.
    const std::vector<std::string> names{"F_PesquisaGlobal",        "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                         "F_PesquisaGlobal5Report", "F_Erro",            "DataModule_Library"};
    std::vector<std::string> freed;
    // destroyed is emitted from the QObject destructor, so each handler sees the variables as they
    // stand while its object is going. The name is captured by value because the handler runs
    // after the loop has ended.
    for (std::size_t i = 0; i < shared.size(); ++i)
        QObject::connect(shared[i], &QObject::destroyed, [&freed, name = names[i]] {
            // Commas on both sides make the search match whole names. Without them
            // F_PesquisaGlobal would be found inside F_PesquisaGlobal2 and reported as still set.
            const std::string alive = "," + module::SharedObjectsAlive() + ",";
            freed.push_back(alive.find("," + name + ",") == std::string::npos ? name : name + " still set");
        });
    module::LibExit();
    EXPECT_EQ(freed, names);
    EXPECT_EQ(module::SharedObjectsAlive(), "");
    module::LibExit();
    EXPECT_EQ(freed.size(), 6u);
}

TEST_F(Module, DBSyncTakesOverTheHostParametersAndLanguage)
{
    // Inserted out of order on purpose: the n_value order 1, 2, 3 gives LANGUAGE, DEFAULT COMPANY,
    // USER NAME.
    bdeRow("*BDE*USER NAME", "fulano", 3);
    bdeRow("*BDE*LANGUAGE", "2", 1);
    bdeRow("*BDE*DEFAULT COMPANY", "7", 2);
    // Holds the marker in the middle of the name, not at its start, so it is neither taken over
    // nor deleted. It is the one row counted after the sync.
    bdeRow("HOST*BDE*ROW", "not mine", 4);
    module::SyncWithHost(fx.session->Handle());
    EXPECT_TRUE(database().Attached());
    EXPECT_EQ(database().Params().Lines(), (std::vector<std::string>{"LANGUAGE=2", "DEFAULT COMPANY=7", "USER NAME=fulano"}));
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(fx.Scalar("select count(*) from korva.korva_session"), "1");
    // Attached: the module sent none of its own set-up, so the host's company stands.
    EXPECT_EQ(data::EmpresaAtual(), 1);

    // A second call with no new rows empties the list and falls back to Portuguese.
    module::SyncWithHost(fx.session->Handle());
    EXPECT_EQ(database().Params().Count(), 0);
    EXPECT_EQ(language(), 1);
}

TEST_F(Module, DBSyncLanguageThatIsNotAnIntegerIsPortuguese)
{
    for (const char* value : {"x", "", "3"}) {
        // Order 1 can be reused on each pass because the sync removes the rows it takes. The value
        // 3 shows that the row really is read, since 1 is also the fallback.
        bdeRow("*BDE*LANGUAGE", value, 1);
        module::SyncWithHost(fx.session->Handle());
        EXPECT_EQ(language(), std::string(value) == "3" ? 3 : 1) << value;
    }
}

TEST_F(Module, DBSyncRefusesAForeignHandleAndChangesNothing)
{
    bdeRow("*BDE*LANGUAGE", "3", 1);
    // A successful sync first moves the language to 3, so that unchanged state can be told from
    // the start-up default of 1.
    module::SyncWithHost(fx.session->Handle());
    const auto before = database().Params().Lines();
    EXPECT_THROW(module::SyncWithHost(987654321), EDatabaseError);
    // Only the parameters and the language survive the refusal; the attachment made by the earlier
    // sync is gone.
    EXPECT_FALSE(database().Connected());
    EXPECT_EQ(database().Params().Lines(), before);
    EXPECT_EQ(language(), 3);
}

TEST_F(Module, DBSyncSessionTableErrorLeavesTheConnectionAttachedWithItsOldParameters)
{
    if (test::OnPostgres())
        GTEST_SKIP() << "a fault of every statement is a test aid of the embedded server only";
    const auto before = database().Params().Lines();
    bdeRow("*BDE*LANGUAGE", "2", 1);
    // Set after the row is inserted, as the fault would hit that insert too. Attaching still
    // succeeds, and the failure comes when the session table is used.
    fx.SetFault("*", "ORA-00942: table or view does not exist");
    EXPECT_THROW(module::SyncWithHost(fx.session->Handle()), EDatabaseError);
    fx.ClearFault();
    EXPECT_TRUE(database().Attached());
    EXPECT_EQ(database().Params().Lines(), before);
    EXPECT_EQ(language(), 1);
}

TEST_F(Module, SelfLoginRunsTheConnectionSetUp)
{
    // Must precede the first query, which is what opens the connection and runs its set-up with
    // this value.
    database().Params().SetValue("DEFAULT COMPANY", "7");
    EXPECT_EQ(data::EmpresaAtual(), 7);
    EXPECT_TRUE(database().Connected());
    EXPECT_FALSE(database().Attached());
    db::Query q("Data_Base");
    q.SetSQL({"select to_char(1.5) n from dual"});
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsString(), "1,5"); // the suite's national-language settings
}

TEST_F(Module, SelfLoginWithoutDefaultCompanyUsesCompanyOne)
{
    std::vector<std::string> lines;
    for (const auto& l : database().Params().Lines())
        if (l.rfind("DEFAULT COMPANY", 0) != 0)
            lines.push_back(l);
    database().Params().Clear();
    for (const auto& l : lines)
        database().Params().Add(l);
    fx.Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;", {{"E", Variant(5.0)}}); // another session: no effect
    EXPECT_EQ(data::EmpresaAtual(), 1);
}

TEST_F(Module, SelfLoginWithAWrongRolePasswordFailsTheQueryOnce)
{
    data::DataModule_Library->Database1.Close();
    // Set before the module is shut down and started again, so the new data module and its
    // connection come up with the wrong password in place.
    setenv("KORVA_ROLE_PASSWORD", "WRONG", 1);
    module::LibExit();
    delete ui::Application::Instance();
    module::StartUp();
    // Set on the new connection's list, as the restart replaced the old data module. With 7 here,
    // the final result of 1 shows that the company was never applied.
    database().Params().SetValue("DEFAULT COMPANY", "7");
    try {
        data::EmpresaAtual();
        FAIL() << "the role password was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("ORA-01979"), std::string::npos);
    }
    // The connection stays open and its set-up is not tried again: company 1.
    EXPECT_TRUE(database().Connected());
    EXPECT_EQ(data::EmpresaAtual(), 1);
}

} // namespace
