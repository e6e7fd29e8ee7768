// A database folder that lost a schema file says which one, and no read
// creates it again empty.
#include "ServerFixture.h"

#include <filesystem>

using namespace korva;
using namespace korva::server;
using namespace korva::server::test;

namespace fs = std::filesystem;

namespace {

class Storage : public ServerFixture {};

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

} // namespace
