// The balance sheet of the same rows is the same on both servers: the three
// queries as the headless tool prints them, and the printed report itself.
#include "BothServers.h"

#include "platform/core/DateTime.h"
#include "server/Server.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempFolder.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace korva::pgtest {

namespace {

// Turns a day number into the form the tool's date options take, with leading zeros: the 5th of
// March 2026 becomes "05/03/2026". That is ten characters and the closing zero, which the buffer
// holds.
std::string Day(double day)
{
    const DateParts p = DecodeDateTime(TDateTime(day));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

// The name becomes part of the test's name; the options are added after those that all cases
// share.
struct Case {
    const char* name;
    std::vector<std::string> options;
};

// The run's time of issue is the only thing that may differ between two runs.
std::string WithoutClock(const std::string& text)
{
    // Copies the text and puts "hh:mm" for each clock time. A time is known by two digits, a colon
    // and a digit, with at least one more character behind them: "14:05 x" becomes "hh:mm x".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The casts matter for accented letters: their UTF-8 bytes can be negative as plain char,
        // which isdigit does not accept.
        if (i + 4 < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && std::isdigit(static_cast<unsigned char>(text[i + 1]))
            && text[i + 2] == ':' && std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            // Takes seconds along too, so "14:05:33" also becomes a single "hh:mm".
            while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ':'))
                ++i;
            out += "hh:mm";
        }
        // The run of digits may have ended the text; otherwise this copies the character that
        // stopped it.
        if (i < text.size())
            out += text[i];
    }
    return out;
}

// The tool with the same arguments on each server, as the demo user of each.
std::pair<ProgramOutput, ProgramOutput> RunOnBoth(BothServers& s, const std::vector<std::string>& args)
{
    // Only the place and the user differ between the two lists. The passwords stay out of the
    // arguments and are handed to RunProgram on their own.
    std::vector<std::string> onEmbedded{"--db", s.embedded.Folder(), "--user", s.embedded.User()};
    std::vector<std::string> onPostgres{"--db", s.postgres.Location(), "--user", s.postgres.User()};
    onEmbedded.insert(onEmbedded.end(), args.begin(), args.end());
    onPostgres.insert(onPostgres.end(), args.begin(), args.end());
    // The elements of a braced list are evaluated from left to right, so the embedded run comes
    // first, as the order of the pair says.
    return {RunProgram("balanco", onEmbedded, s.embedded.Password()),
            RunProgram("balanco", onPostgres, s.postgres.Password(), s.postgres.RolePassword())};
}

class BalanceSheetOnBoth : public ::testing::TestWithParam<Case> {};

TEST_P(BalanceSheetOnBoth, SameFiguresOnBothServers)
{
    BothServers& s = Servers();
    // The period is counted from the day the data was made for, not from the clock, so a run that
    // passes midnight still asks for the same days.
    std::vector<std::string> args{"--de", Day(s.today - 365), "--ate", Day(s.today), "--base", Day(s.today),
                                  "--almoxarifados", "1,2,3,4,5,6,7,8,9,10"};
    for (const std::string& o : GetParam().options)
        args.push_back(o);
    const auto [embedded, postgres] = RunOnBoth(s, args);
    // Checked before the texts are compared: two runs that failed alike would otherwise pass as
    // equal.
    ASSERT_EQ(embedded.status, 0) << embedded.out;
    ASSERT_EQ(postgres.status, 0) << postgres.out;
    // Looked for in one output only; the comparison below carries it over to the other. It keeps
    // two equally empty reports from passing.
    EXPECT_NE(embedded.out.find("CONTAS A RECEBER"), std::string::npos) << embedded.out;
    EXPECT_NE(embedded.out.find("CONTAS A PAGAR"), std::string::npos) << embedded.out;
    EXPECT_EQ(postgres.out, embedded.out);
}

// Covers all companies, single ones, a company with a local one, and hidden zero balances. gtest
// allows only letters, digits and underscores in the generated names.
INSTANTIATE_TEST_SUITE_P(Cases, BalanceSheetOnBoth,
                         ::testing::Values(Case{"TodasAsEmpresas", {"--empresa", "0"}},
                                           Case{"Empresa1", {"--empresa", "1"}},
                                           Case{"Empresa2Local5", {"--empresa", "2", "--empresa-local", "5"}},
                                           Case{"OcultaSaldoZero", {"--empresa", "1", "--ocultar-saldo-zero"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two dates side by side give the same lines and figures on both servers.
TEST(BalanceSheetComparison, SameOnBothServers)
{
    BothServers& s = Servers();
    const std::vector<std::string> args{"--de", Day(s.today - 300), "--ate", Day(s.today), "--base", Day(s.today),
                                        "--comparar-com", Day(s.today - 45), "--almoxarifados", "1,2,3,4,5,6,7,8,9,10",
                                        "--empresa", "0"};
    const auto [embedded, postgres] = RunOnBoth(s, args);
    ASSERT_EQ(embedded.status, 0) << embedded.out;
    // Shows that the second date took effect; without this, two plain reports that ignore the
    // option would agree as well.
    EXPECT_NE(embedded.out.find("[Comparacao]"), std::string::npos) << embedded.out;
    EXPECT_EQ(postgres.out, embedded.out);
}

// The rows behind each kind of figure are the same on both servers.
TEST(BalanceSheetDetail, SameRowsOnBothServers)
{
    BothServers& s = Servers();
    for (const char* detalhe : {"receber", "pagar", "estoque", "bancos", "conta=2.2.01", "conta="}) {
        const std::vector<std::string> args{"--de", Day(s.today - 300), "--ate", Day(s.today), "--base", Day(s.today),
                                            "--detalhe", detalhe, "--almoxarifados", "1,2,3,4,5,6,7,8,9,10", "--empresa", "0"};
        const auto [embedded, postgres] = RunOnBoth(s, args);
        ASSERT_EQ(embedded.status, 0) << embedded.out;
        // More than three line ends means at least four lines, so two nearly empty answers do not
        // count as agreement.
        EXPECT_GT(std::count(embedded.out.begin(), embedded.out.end(), '\n'), 3) << detalhe;
        EXPECT_EQ(postgres.out, embedded.out) << detalhe;
    }
}

// A login limited to company 2, on either server: the session's company 1 is
// refused without --empresa, and company 2 runs with the owner's figures.
TEST(BalanceSheetRights, SessionCompanyAskedOnBothServers)
{
    BothServers& s = Servers();
    // The same login is made on both servers, with company 2 as its only one. The databases are
    // shared by the whole program, so it stays there for the tests that follow.
    s.embedded.GetServer()->SetUser("restrito2", "senha-restrita-2", {2});
    server::pg::SetPostgresUser(s.postgres.Location(), "restrito2", "senha-restrita-2", {2});
    const std::vector<std::string> period{"--de", Day(s.today - 365), "--ate", Day(s.today), "--base", Day(s.today),
                                          "--almoxarifados", "1,2,3,4,5,6,7,8,9,10"};
    for (const std::string& location : {s.embedded.Folder(), s.postgres.Location()}) {
        // The embedded side gets an empty role password, which RunProgram does not put in the
        // environment at all.
        const bool pg = location == s.postgres.Location();
        // The user and password are parameters so that the limited login and the owner run with
        // the very same period and warehouses.
        auto run = [&](const std::string& user, const std::string& password, std::vector<std::string> extra) {
            std::vector<std::string> args{"--db", location, "--user", user};
            args.insert(args.end(), period.begin(), period.end());
            args.insert(args.end(), extra.begin(), extra.end());
            return RunProgram("balanco", args, password, pg ? s.postgres.RolePassword() : std::string());
        };
        const ProgramOutput refused = run("restrito2", "senha-restrita-2", {});
        EXPECT_EQ(refused.status, 1) << location;
        EXPECT_NE(refused.out.find("o usuário não tem acesso à empresa 1"), std::string::npos) << refused.out;
        // The refusal has to come before any figures are printed, not after them.
        EXPECT_EQ(refused.out.find("CONTAS A RECEBER"), std::string::npos) << refused.out;
        const ProgramOutput permitted = run("restrito2", "senha-restrita-2", {"--empresa", "2"});
        // The owner's run for company 2 is the measure for both runs of the limited login.
        const ProgramOutput owner = run(pg ? s.postgres.User() : s.embedded.User(),
                                        pg ? s.postgres.Password() : s.embedded.Password(), {"--empresa", "2"});
        ASSERT_EQ(permitted.status, 0) << permitted.out;
        EXPECT_NE(permitted.out.find("CONTAS A PAGAR"), std::string::npos) << permitted.out;
        EXPECT_EQ(permitted.out, owner.out) << location;
        // Company 0, every company the login may see: no row of another
        // company reaches any of the three queries.
        const ProgramOutput every = run("restrito2", "senha-restrita-2", {"--empresa", "0"});
        ASSERT_EQ(every.status, 0) << every.out;
        // For this login, 0 comes down to company 2 alone, so even the text around the figures
        // must equal a run that names that company.
        EXPECT_EQ(every.out, owner.out) << location;
    }
}

TEST(PrintedBalanceSheet, SamePagesOnBothServers)
{
    BothServers& s = Servers();
    test::TempFolder out("pg-pdf");
    const std::vector<std::string> args{"--de", Day(s.today - 365), "--ate", Day(s.today), "--base", Day(s.today),
                                        "--almoxarifados", "1,2,3", "--empresa", "1", "--formato", "pdf"};
    // Each run writes a file of its own in the temporary folder, and the text is read back from
    // there, since the report does not come on the standard output.
    std::vector<std::string> onEmbedded{"--db", s.embedded.Folder(), "--user", s.embedded.User(), "-o", out.File("embedded.pdf")};
    std::vector<std::string> onPostgres{"--db", s.postgres.Location(), "--user", s.postgres.User(), "-o", out.File("postgres.pdf")};
    onEmbedded.insert(onEmbedded.end(), args.begin(), args.end());
    onPostgres.insert(onPostgres.end(), args.begin(), args.end());
    ASSERT_EQ(RunProgram("balanco", onEmbedded, s.embedded.Password()).status, 0);
    ASSERT_EQ(RunProgram("balanco", onPostgres, s.postgres.Password(), s.postgres.RolePassword()).status, 0);
    // The extracted text is compared, not the bytes of the files.
    const std::string embedded = test::PdfText(QString::fromStdString(out.File("embedded.pdf"))).toStdString();
    const std::string postgres = test::PdfText(QString::fromStdString(out.File("postgres.pdf"))).toStdString();
    EXPECT_NE(embedded.find("ATIVO"), std::string::npos) << embedded;
    // The runs come one after the other and may fall in different minutes, so the time of issue is
    // masked on both sides.
    EXPECT_EQ(WithoutClock(postgres), WithoutClock(embedded));
}

} // namespace

} // namespace korva::pgtest
