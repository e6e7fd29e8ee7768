// A database location shown in a message keeps everything but its password,
// whatever shape the location has, well-formed or not.
#include "platform/core/ShownLocation.h"

#include <gtest/gtest.h>

namespace {

struct Shown {
    const char* location;
    const char* shown;
};

TEST(ShownLocation, HidesThePasswordOfEveryShape)
{
    const Shown cases[] = {
        {"/srv/korva/db", "/srv/korva/db"},
        {"postgresql://u2:Senha2x@10.0.0.5:5432/korva", "postgresql://u2:***@10.0.0.5:5432/korva"},
        {"postgresql://u2@10.0.0.5/korva", "postgresql://u2@10.0.0.5/korva"},
        {"postgres://localhost/korva", "postgres://localhost/korva"},
        // Malformed: one slash, a password with an '@' of its own.
        {"postgresql:/u2:Senha2x@host/db", "postgresql:/u2:***@host/db"},
        {"postgresql://u2:p@ss@host/db", "postgresql://u2:***@host/db"},
        {"postgresql://host/db?user=u2&password=Senha2x&sslmode=require",
         "postgresql://host/db?user=u2&password=***&sslmode=require"},
        {"host=10.0.0.5 dbname=korva user=u2 password=Senha2x", "host=10.0.0.5 dbname=korva user=u2 password=***"},
        {"host=h password = 'se nha' dbname=k", "host=h password = *** dbname=k"},
        {"host=h PASSWORD='it\\'s' dbname=k", "host=h PASSWORD=*** dbname=k"},
        // Not a password key, and a folder whose name has an '@'.
        {"/srv/old_password=x/db", "/srv/old_password=x/db"},
        {"/srv/a:b@c/db", "/srv/a:b@c/db"},
    };
    for (const Shown& c : cases)
        EXPECT_EQ(korva::ShownLocation(c.location), c.shown) << c.location;
}

TEST(ShownLocation, MessagesEchoingTheLocationLoseItsPassword)
{
    const std::string uri = "postgresql:/u2:Senha2x@db1/korva";
    EXPECT_EQ(korva::WithoutPassword("--db: \"" + uri + "\" não é uma pasta; no database in '" + uri + "/korva.db'", uri),
              "--db: \"postgresql:/u2:***@db1/korva\" não é uma pasta; no database in 'postgresql:/u2:***@db1/korva/korva.db'");
    EXPECT_EQ(korva::WithoutPassword("ORA-01017: invalid username/password", uri), "ORA-01017: invalid username/password");
    EXPECT_EQ(korva::WithoutPassword("in /srv/db", "/srv/db"), "in /srv/db");
}

} // namespace
