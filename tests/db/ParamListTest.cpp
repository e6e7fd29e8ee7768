#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "tests/support/ScriptedDriver.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::db;

TEST(ParamList, ValuesByNameWithoutRegardToCase)
{
    ParamList p;
    p.Add("SERVER NAME=korva");
    p.Add("USER NAME=auditor");
    p.Add("PASSWORD=a=b==c");
    p.Add("NO EQUALS SIGN");
    p.Add("user name=second");

    EXPECT_EQ(p.Value("server name"), "korva");
    EXPECT_EQ(p.Value("User Name"), "auditor"); // the first line that matches
    EXPECT_EQ(p.Value("PASSWORD"), "a=b==c");   // only the first "=" separates
    EXPECT_EQ(p.Value("NO EQUALS SIGN"), "");
    EXPECT_FALSE(p.Has("NO EQUALS SIGN"));
    EXPECT_FALSE(p.Has("SERVER"));
    EXPECT_TRUE(p.Has("server NAME"));
    EXPECT_EQ(p.Value("MISSING"), "");
    EXPECT_EQ(p.Count(), 5);
}

TEST(ParamList, SetValueReplacesTheFirstMatchOrAppends)
{
    ParamList p;
    p.Add("DEFAULT COMPANY=1");
    p.SetValue("default company", "7");
    p.SetValue("LANGUAGE", "2");
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Lines()[0], "DEFAULT COMPANY=7");
    EXPECT_EQ(p.Lines()[1], "LANGUAGE=2");
}

TEST(ParamList, SetTextSplitsOnEveryKindOfLineBreakAndTextJoinsWithCrLf)
{
    struct Case { const char* text; std::vector<std::string> lines; };
    const Case cases[] = {
        {"A=1\r\nB=2\r\n", {"A=1", "B=2"}},
        {"A=1\nB=2", {"A=1", "B=2"}},
        {"A=1\rB=2\r", {"A=1", "B=2"}},
        {"A=1\n\nB=2", {"A=1", "", "B=2"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        ParamList p;
        p.Add("OLD=line");
        p.SetText(c.text);
        EXPECT_EQ(p.Lines(), c.lines) << c.text;
    }
    ParamList p;
    p.SetText("A=1\nB=x=y");
    EXPECT_EQ(p.Text(), "A=1\r\nB=x=y\r\n");
    EXPECT_EQ(p.Value("b"), "x=y");
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Text(), "");
}

TEST(DriverRegistry, FindsRegisteredDriversWithoutRegardToCase)
{
    test::ScriptedDriver fake;
    RegisterDriver("My_Driver", &fake);
    EXPECT_EQ(FindDriver("MY_DRIVER"), &fake);
    EXPECT_EQ(FindDriver("my_driver"), &fake);
    EXPECT_EQ(FindDriver("other"), nullptr);
    RegisterDriver("MY_DRIVER", nullptr);
    EXPECT_EQ(FindDriver("My_Driver"), nullptr);
}

TEST(DriverRegistry, TheLayerKnowsNoDriverOfItsOwn)
{
    // Not even the embedded server's: a program registers the drivers it uses.
    EXPECT_EQ(FindDriver("ORACLE"), nullptr);
    test::ScriptedDriver fake;
    RegisterDriver("oracle", &fake);
    EXPECT_EQ(FindDriver("ORACLE"), &fake);
    RegisterDriver("oracle", nullptr);
    EXPECT_EQ(FindDriver("oracle"), nullptr);
}

TEST(DriverRegistry, ConnectionWithUnknownDriverFailsToOpen)
{
    Database db("Unknown_Driver_Db");
    db.DriverName = "NO_SUCH_DRIVER";
    try {
        db.Open();
        FAIL() << "opened without a driver";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("NO_SUCH_DRIVER"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(db.Connected());
}
