// Where SQLite and binary floating point would quietly change what a
// statement means, the server gives the dialect's result or its error.
#include "tests/support/EmbeddedServerFixture.h"

#include <cmath>
#include <limits>

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace {

class Meaning : public EmbeddedServerFixture {};

struct Case {
    const char* sql;
    const char* value;          // the one value, as TSV text; null when an error is expected
    const char* error = nullptr; // the start of the error text
    db::ParamValues params = {};
};

TEST_F(Meaning, ResultsAndErrorsAreTheDialects)
{
    const Case cases[] = {
        // Decimal arithmetic: no binary noise in money.
        {"select 5903289.85 - 5833627.67 v from dual", "69662.18"},
        {"select 0.1 + 0.2 v from dual", "0.3"},
        {"select 1.1 * 3 v from dual", "3.3"},
        {"select 0.3 / 0.1 v from dual", "3"},
        {"select 7 / 2 v from dual", "3.5"},
        {"select 1 / 3 * 3 v from dual", "1"},
        {"select 100 - 99.99 - 0.01 v from dual", "0"},
        {"select nvl(to_number(:total_ativo), 0) - :total_passivo v from dual", "69662.18", nullptr,
         {{"TOTAL_ATIVO", Variant(5903289.85)}, {"TOTAL_PASSIVO", Variant(5833627.67)}}},
        {"select null - 1 v from dual", ""},
        // Division by zero.
        {"select 1/0 v from dual", nullptr, "ORA-01476"},
        {"select 1 / (2 - 2) v from dual", nullptr, "ORA-01476"},
        {"select 5 / :zero v from dual", nullptr, "ORA-01476", {{"ZERO", Variant(0)}}},
        // Dates are not numbers.
        {"select sysdate * 2 v from dual", nullptr, "ORA-00932"},
        {"select 2 / sysdate v from dual", nullptr, "ORA-00932"},
        {"select abs(sysdate) v from dual", nullptr, "ORA-00932"},
        {"select sum(sysdate) v from dual", nullptr, "ORA-00932"},
        {"select - sysdate v from dual", nullptr, "ORA-00932"},
        {"select 1 - sysdate v from dual", nullptr, "ORA-00932"},
        {"select sysdate + sysdate v from dual", nullptr, "ORA-00975"},
        {"select trunc(sysdate) - trunc(sysdate) v from dual", "0"},
        {"select to_char(to_date('31/12/2024', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY') v from dual", "01/01/2025"},
        // Dates within the years 1 to 9999.
        {"select sysdate + 1e10 v from dual", nullptr, "ORA-01841"},
        {"select sysdate - 1e7 v from dual", nullptr, "ORA-01841"},
        {"select to_char(sysdate + 1e10) v from dual", nullptr, "ORA-01841"},
        // Numbers within the dialect's range.
        {"select 1e400 v from dual", nullptr, "ORA-01426"},
        {"select sysdate + 1e300 v from dual", nullptr, "ORA-01426"},
        {"select 1e125 * 100 v from dual", nullptr, "ORA-01426"},
        {"select 1e100 * 1e100 / 1e100 v from dual", nullptr, "ORA-01426"},
        {"select 1e-400 v from dual", "0"},
        // Case of every script.
        {"select upper('ação őű ελληνικά журнал') v from dual", "AÇÃO ŐŰ ΕΛΛΗΝΙΚΆ ЖУРНАЛ"},
        {"select lower('AÇÃO ŐŰ ЖУРНАЛ') v from dual", "ação őű журнал"},
        // '#' and '$' in bind names.
        {"select :a#b v from dual", "7", nullptr, {{"A#B", Variant(7)}}},
        {"select :c$d || :c$h v from dual", "xy", nullptr, {{"C$D", Variant("x")}, {"C$H", Variant("y")}}},
    };
    for (const Case& c : cases) {
        try {
            const std::string v = Value(c.sql, c.params);
            if (c.value)
                EXPECT_EQ(v, c.value) << c.sql;
            else
                ADD_FAILURE() << c.sql << ": gave " << v << " instead of " << c.error;
        } catch (const EDatabaseError& e) {
            if (c.error)
                EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.sql << ": " << e.what();
            else
                ADD_FAILURE() << c.sql << ": " << e.what();
        }
    }
}

TEST_F(Meaning, ServerSettingsOutOfRangeAreRefused)
{
    const double offsets[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::nan(""), 1e300, 4e9};
    for (double offset : offsets)
        EXPECT_THROW(server->SetClockOffset(offset), EDatabaseError) << offset;
    EXPECT_NO_THROW(server->SetClockOffset(-3 * 3600));
    EXPECT_THROW(server->SetFault("*", ""), EDatabaseError);
    EXPECT_THROW(server->SetFault("", "ORA-20001: x"), EDatabaseError);
    EXPECT_THROW(server->SetFault("korva_fin.nao_existe", "ORA-20001: x"), EDatabaseError);
    EXPECT_NO_THROW(server->SetFault("korva_fin.pkg_titulo_pagar.valor_aberto", "ORA-20001: x"));
    EXPECT_NO_THROW(server->SetFault("korva_fin.titulo_pagar", "ORA-20001: x"));
    EXPECT_THROW(server->SetFault("korva.usuario", "ORA-20001: x"), EDatabaseError);
    // A clock offset written straight into the settings never reaches a date outside the dialect's years.
    Exec("UPDATE korva.server_setting SET value = '1e300' WHERE name = 'clock_offset_seconds'");
    EXPECT_THROW(Value("select sysdate v from dual"), EDatabaseError);
}

} // namespace
