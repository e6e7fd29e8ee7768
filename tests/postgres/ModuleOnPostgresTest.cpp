// The module loaded as the host loads it, handed a PostgreSQL session: it
// takes the host's parameters from that session's table and runs its
// queries there; a handle of no session is refused as on the embedded server.
#include "BothServers.h"

#include "tests/support/LoadedModule.h"

#include <stdexcept>

namespace korva::pgtest {

namespace {

TEST(ModuleOnPostgres, DBSyncAdoptsTheHostsSessionAndRefusesAForeignHandle)
{
    BothServers& s = Servers();
    auto host = s.postgres.Login();
    const auto row = [&](const char* name, const char* value, int order) {
        host->Execute("insert into korva.korva_session (name, c_value, n_value) values (:n, :v, :o)",
                      {{"N", Variant(name)}, {"V", Variant(value)}, {"O", Variant(order)}});
    };
    row("*BDE*SERVER NAME", s.postgres.Location().c_str(), 1);
    row("*BDE*LANGUAGE", "2", 2);
    row("HOST*ROW", "not the module's", 3);

    test::LoadedModule lib;
    ASSERT_TRUE(lib.Ready()) << lib.Error();
    lib.dbSync(nullptr, host->Handle(), nullptr);
    // The module read and deleted its rows through the host's own session.
    EXPECT_EQ(Tsv(*host, "select name from korva.korva_session order by name"), "NAME\nHOST*ROW\n");
    try {
        lib.dbSync(nullptr, 0xdead, nullptr);
        ADD_FAILURE() << "a handle of no session was accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01012"), std::string::npos) << e.what();
    }
    lib.libExit();
    lib.Close();
    // The host's session outlives the module.
    EXPECT_EQ(Tsv(*host, "select 1 x from dual"), "X\n1\n");
}

} // namespace

} // namespace korva::pgtest
