// The balance sheet of a scale-10 database is the same text on both servers,
// byte for byte: thousands of amounts per account and per title, summed by
// the stored routines and the dialect's SUM, come out as the decimal server
// gives them. The two databases are made once; the runs stay few.
#include "platform/core/DateTime.h"
#include "platform/db/TsvWriter.h"
#include "server/Session.h"
#include "server/postgres/PgSession.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

using namespace korva;

std::string Day(double day)
{
    const DateParts p = DecodeDateTime(TDateTime(day));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

TEST(ScaleTenOnBoth, SameBalanceSheetTextOnBothServers)
{
    server::DemoOptions o;
    o.scale = 10;
    o.seed = 16;
    o.today = std::floor(Date().value);
    const test::TempDatabase embedded("scale10", o);
    const test::PgTestDatabase postgres("scale10", o);
    for (const char* empresa : {"0", "1"}) {
        SCOPED_TRACE(empresa);
        const std::vector<std::string> args{"--empresa", empresa, "--de", Day(o.today - 365), "--ate", Day(o.today), "--base",
                                            Day(o.today), "--almoxarifados", "1,2,3,4,5,6,7,8,9,10"};
        auto run = [&](const std::string& db, const std::string& user, const std::string& password,
                       const std::string& rolePassword) {
            std::vector<std::string> all{"--db", db, "--user", user};
            all.insert(all.end(), args.begin(), args.end());
            test::ProgramOptions options;
            options.withErrors = true;
            options.environment = {{"KORVA_PASSWORD", password}};
            if (!rolePassword.empty())
                options.environment.emplace_back("KORVA_ROLE_PASSWORD", rolePassword);
            return test::RunProgram("balanco", all, options);
        };
        const test::ProgramOutput onEmbedded = run(embedded.Folder(), embedded.User(), embedded.Password(), "");
        const test::ProgramOutput onPostgres = run(postgres.Location(), postgres.User(), postgres.Password(), postgres.RolePassword());
        ASSERT_EQ(onEmbedded.status, 0) << onEmbedded.out;
        ASSERT_EQ(onPostgres.status, 0) << onPostgres.out;
        EXPECT_NE(onEmbedded.out.find("CONTAS A PAGAR"), std::string::npos) << onEmbedded.out;
        EXPECT_EQ(onPostgres.out, onEmbedded.out);
    }

    // The bank balances unrounded: credits minus debits of thousands of days
    // (a binary difference of two amounts would leave its noise in the 15th
    // digit of a small balance).
    const db::ParamValues at{{"A", Variant::FromDate(TDateTime(o.today - 20.5))}, {"B", Variant::FromDate(TDateTime(o.today - 200))}};
    const std::string sql = "select sequencial_conta_corrente s, korva_fin.saldo_anterior(sequencial_conta_corrente, :a) a, "
                            "korva_fin.saldo_anterior(sequencial_conta_corrente, :b) b from korva_fin.conta_corrente "
                            // the demo user's accounts: PostgreSQL shows the session no other
                            "where korva.permissao_empresa(codigo_empresa) = 1 order by 1";
    auto tsv = [&](db::DriverSession& session) {
        auto cursor = session.Execute(sql, at);
        std::ostringstream out;
        db::WriteTsv(*cursor, out);
        return out.str();
    };
    const std::string onEmbedded = tsv(*embedded.Login());
    EXPECT_GT(onEmbedded.size(), 2000u);
    EXPECT_EQ(tsv(*postgres.Login()), onEmbedded);
}

} // namespace
