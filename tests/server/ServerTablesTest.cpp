// Users, rights and settings belong to the server's administration: a
// session can neither read nor change them, and the one-row table keeps its row.
#include "tests/support/EmbeddedServerFixture.h"

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace {

class ServerTables : public EmbeddedServerFixture {};

TEST_F(ServerTables, SessionsCannotReachThem)
{
    struct Case {
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"select * from korva.usuario", "ORA-00942"},
        {"select senha from usuario", "ORA-00942"},
        {"select * from korva.usuario_empresa", "ORA-00942"},
        {"insert into korva.usuario_empresa (usuario, codigo_empresa) values ('AUDITOR', 3)", "ORA-00942"},
        {"begin insert into korva.usuario_empresa (usuario, codigo_empresa) values ('AUDITOR', 3); end;", "ORA-00942"},
        {"select value from korva.server_setting", "ORA-00942"},
        {"update korva.server_setting set value = '*' where name = 'fault_routine'", "ORA-00942"},
        {"select (select count(*) from korva.usuario) n from dual", "ORA-00942"},
        {"delete korva.dual", "ORA-01031"},
        {"delete from dual where dummy = 'X'", "ORA-01031"},
        {"insert into korva.dual (dummy) values ('Y')", "ORA-01031"},
        {"update korva.dual set dummy = 'Y'", "ORA-01031"},
    };
    for (const Case& c : cases) {
        try {
            Run(c.sql);
            ADD_FAILURE() << c.sql << ": ran";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.sql << ": " << e.what();
        }
    }
    EXPECT_EQ(Run("select dummy from korva.dual"), "DUMMY\nX\n");
    // The right the lists ask for still works from inside.
    EXPECT_EQ(Run("select korva.permissao_empresa(1) a, korva.permissao_empresa(3) b from dual"), "A\tB\n1\t0\n");
}

} // namespace
