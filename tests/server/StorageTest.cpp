// A database folder that lost a schema file says which one, and no read
// creates it again empty.
#include "tests/support/EmbeddedServerFixture.h"

#include <filesystem>

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace fs = std::filesystem;

namespace {

class Storage : public EmbeddedServerFixture {};

TEST_F(Storage, AMissingSchemaFileIsNamedAndNeverRecreated)
{
    session.reset();
    const fs::path file = fs::path(folder) / "korva_fin.db";
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(file.string() + suffix);
    try {
        Session::Login(folder, kUser, kPassword);
        ADD_FAILURE() << "logged on without korva_fin.db";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("korva_fin.db"), std::string::npos) << e.what();
    }
    EXPECT_THROW(server->Setting(setting::kClockOffset), EDatabaseError);
    EXPECT_FALSE(fs::exists(file));
}

// A full disk (here a schema file that may not grow) names the dialect's code
// for a table that cannot be extended and says in Portuguese what to do.
TEST_F(Storage, AFullDiskSaysSoWithTheDialectsCode)
{
    Exec("PRAGMA korva_fin.max_page_count = 1"); // as far as the file is now
    std::string text;
    for (int i = 1; i <= 5000 && text.empty(); ++i) {
        try {
            session->Execute("insert into korva_fin.banco (codigo_banco, nome) values (" + std::to_string(i) + ", rpad('x', 60, 'y'))", {});
        } catch (const EDatabaseError& e) {
            text = e.Message();
        }
    }
    EXPECT_EQ(text.rfind("ORA-01653: sem espaço para gravar no banco de dados", 0), 0u) << text;
    EXPECT_NE(text.find("libere espaço"), std::string::npos) << text;
    EXPECT_EQ(text.find("ORA-00600"), std::string::npos) << text;
}

} // namespace
