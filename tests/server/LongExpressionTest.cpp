// Generated statements with long condition lists and long sums are ordinary:
// a flat chain of any length runs, and nesting the dialect refuses ends in an
// error, never in a crash.
#include "ServerFixture.h"

#include <functional>

using namespace korva;
using namespace korva::server;
using namespace korva::server::test;

namespace {

class LongExpression : public ServerFixture {};

std::string Repeat(int n, const std::function<std::string(int)>& term, const std::string& separator)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i)
            out += separator;
        out += term(i);
    }
    return out;
}

TEST_F(LongExpression, FlatChainsOfAnyLengthRun)
{
    struct Case {
        const char* what;
        int terms;
        std::function<std::string(int)> term;
        const char* separator;
        const char* value;
    };
    const auto one = [](int) { return std::string("1"); };
    const auto miss = [](int i) { return "dummy = 'Y" + std::to_string(i) + "'"; };
    const auto missThenHit = [](int i) { return i == 4999 ? std::string("dummy = 'X'") : "dummy = 'Y" + std::to_string(i) + "'"; };
    const Case cases[] = {
        {"or, 90 terms", 90, missThenHit, " or ", nullptr},
        {"or, 5,000 terms, the last true", 5000, missThenHit, " or ", "X"},
        {"or, 5,000 terms, none true", 5000, miss, " or ", ""},
        {"and, 5,000 terms", 5000, [](int) { return std::string("1 = 1"); }, " and ", "X"},
        {"+, 20,000 terms", 20000, one, " + ", "20000"},
        {"-, 20,000 terms", 20000, one, " - ", "-19998"},
        {"*, 20,000 terms", 20000, one, " * ", "1"},
        {"/, 20,000 terms", 20000, one, " / ", "1"},
        {"||, 20,000 terms", 20000, [](int) { return std::string("''"); }, " || ", ""},
    };
    for (const Case& c : cases) {
        const std::string chain = Repeat(c.terms, c.term, c.separator);
        const bool condition = std::string(c.separator) == " or " || std::string(c.separator) == " and ";
        const std::string sql = condition ? "select dummy from dual where " + chain
                                          : "select " + chain + " v from dual";
        try {
            const std::string result = Run(sql);
            if (!c.value)
                continue;
            if (condition) {
                EXPECT_EQ(result, std::string("DUMMY\n") + (*c.value ? std::string(c.value) + "\n" : "")) << c.what;
            } else {
                EXPECT_EQ(result, std::string("V\n") + c.value + "\n") << c.what;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

TEST_F(LongExpression, DeepNestingEndsInAnErrorNotACrash)
{
    const int depth = 20000;
    const std::string cases[] = {
        std::string(depth, '(') + "1" + std::string(depth, ')'),
        Repeat(depth, [](int) { return std::string("- "); }, "") + "1",
        Repeat(depth, [](int) { return std::string("abs("); }, "") + "1" + std::string(depth, ')'),
        Repeat(depth, [](int) { return std::string("not "); }, "") + "1 = 1",
        Repeat(depth / 2, [](int) { return std::string("1 || 1 + "); }, "") + "1",
    };
    for (const std::string& expression : cases) {
        const std::string sql = "select " + expression + " v from dual";
        try {
            Run(sql);
            ADD_FAILURE() << sql.substr(0, 60) << ": ran";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
        }
    }
}

} // namespace
