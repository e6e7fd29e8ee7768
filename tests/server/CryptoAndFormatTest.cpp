// Password hashing and the session's text formats, without a database.
#include "server/NlsFormat.h"
#include "server/PasswordHash.h"

#include "platform/core/DateTime.h"
#include "platform/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <vector>

using namespace korva;
using namespace korva::server;

TEST(Crypto, Pbkdf2KnownVectors)
{
    // RFC 7914 section 11.
    EXPECT_EQ(ToHex(Pbkdf2Sha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(ToHex(Pbkdf2Sha256("Password", "NaCl", 80000, 64)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(Crypto, HashesStoredBeforeStillVerify)
{
    // Written by an earlier build of the server for "senha-do-legado": the
    // stored form is unchanged, so databases made before log in as they did.
    const std::string stored =
        "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea$a7cc7393b76e8a9c519b4cffc9f1b9d64bdebe044e2be4e7738f050008545e4d";
    EXPECT_TRUE(VerifyPassword("senha-do-legado", stored));
    EXPECT_FALSE(VerifyPassword("senha-do-legad", stored));
    struct Broken { const char* what; std::string stored; };
    const Broken broken[] = {
        {"other scheme", "pbkdf2-sha1$20000$63867a3e617131c00782bb66ef8233ea$a7cc7393b76e8a9c519b4cffc9f1b9d64bdebe044e2be4e7738f050008545e4d"},
        {"no iterations", "pbkdf2-sha256$0$63867a3e617131c00782bb66ef8233ea$a7cc7393b76e8a9c519b4cffc9f1b9d64bdebe044e2be4e7738f050008545e4d"},
        {"absurd iterations", "pbkdf2-sha256$99999999$63867a3e617131c00782bb66ef8233ea$a7cc7393b76e8a9c519b4cffc9f1b9d64bdebe044e2be4e7738f050008545e4d"},
        {"odd hex", "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233e$a7cc7393b76e8a9c519b4cffc9f1b9d64bdebe044e2be4e7738f050008545e4d"},
        {"not hex", "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea$zzcc7393b76e8a9c519b4cffc9f1b9d64bdebe044e2be4e7738f050008545e4d"},
        {"part missing", "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea"},
    };
    for (const Broken& b : broken)
        EXPECT_FALSE(VerifyPassword("senha-do-legado", b.stored)) << b.what;
}

TEST(Crypto, TheSaltFormDerivesTheKeyTheStoredHashHolds)
{
    // A server that keeps the hash to itself hands out its salt and work in
    // place of the hash: the key derived from them is the stored hash.
    const std::string hash = "a7cc7393b76e8a9c519b4cffc9f1b9d64bdebe044e2be4e7738f050008545e4d";
    const std::string salt = "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea$";
    EXPECT_EQ(DeriveWithSaltForm("senha-do-legado", salt + "32"), hash);
    EXPECT_NE(DeriveWithSaltForm("senha-do-legad", salt + "32"), hash);
    const char* const refused[] = {
        "pbkdf2-sha1$20000$63867a3e617131c00782bb66ef8233ea$32",
        "pbkdf2-sha256$99999999$63867a3e617131c00782bb66ef8233ea$32",
        "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233zz$32",
        "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea$0",
        "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea$129",
        "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea$-1",
        "pbkdf2-sha256$20000$63867a3e617131c00782bb66ef8233ea",
        "",
    };
    for (const char* form : refused)
        EXPECT_FALSE(DeriveWithSaltForm("senha-do-legado", form)) << form;
    EXPECT_EQ(FromHex(ToHex(std::string("\x00\xff\x10 a", 5))), std::string("\x00\xff\x10 a", 5));
    EXPECT_EQ(FromHex("abc"), "");
    EXPECT_EQ(FromHex("zz"), "");
}

TEST(Crypto, PasswordHashIsSaltedAndVerifies)
{
    const std::string a = MakePasswordHash("segredo");
    const std::string b = MakePasswordHash("segredo");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("segredo"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("segredo", a));
    EXPECT_TRUE(VerifyPassword("segredo", b));
    EXPECT_FALSE(VerifyPassword("Segredo", a));
    EXPECT_FALSE(VerifyPassword("", a));
    EXPECT_FALSE(VerifyPassword("segredo", "garbage"));
    EXPECT_FALSE(VerifyPassword("segredo", ""));
}

TEST(Crypto, RandomPasswordUsesOnlyTheAlphabet)
{
    const std::string p = RandomPassword(29, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    ASSERT_EQ(p.size(), 29u);
    for (char c : p)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << p;
    EXPECT_NE(p, RandomPassword(29, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
}

TEST(NlsFormat, RoundingIsDecimalHalfAwayFromZero)
{
    struct Case { double v; int places; double rounded; double truncated; };
    const Case cases[] = {
        {2.675, 2, 2.68, 2.67}, {-2.675, 2, -2.68, -2.67}, {1.005, 2, 1.01, 1.0}, {0.5, 0, 1, 0}, {-0.5, 0, -1, -0},
        {1234.5678, -2, 1200, 1200}, {1250, -2, 1300, 1200}, {0.125, 2, 0.13, 0.12}, {0, 2, 0, 0}, {99.995, 2, 100, 99.99},
        {1e-20, 2, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundHalfAway(c.v, c.places), c.rounded) << c.v << " " << c.places;
        EXPECT_DOUBLE_EQ(TruncateDecimal(c.v, c.places), c.truncated) << c.v << " " << c.places;
    }
}

// The shortcut for decimals of few places must give, bit for bit, what the
// digits give: decimals of every width up to past 15 digits, each as its
// nearest double and one bit either side of it, at every count of places
// the shortcut takes and some it does not.
TEST(NlsFormat, TheDecimalShortcutGivesWhatTheDigitsGive)
{
    std::mt19937_64 random(20261216);
    std::vector<double> values = {2.675, -2.675, 1.005, 0.125, 99.995, 0.1, 0.3, 1e-20, 1e20, 5e-324, 1.7976931348623157e308,
                                  999999999999999.0, 99999999999999.99, 9999999999999.995, 0.000001, 123456.789012,
                                  4503599627370496.5, 9007199254740993.0, -0.0};
    for (int i = 0; i < 60000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 17);
        long long k = static_cast<long long>(random() % 100000000000000000ULL);
        for (int d = digits; d < 17; ++d)
            k /= 10;
        if (random() % 2)
            k = -k;
        const int places = static_cast<int>(random() % 9);
        const double v = static_cast<double>(k) / std::pow(10.0, places);
        values.push_back(v);
        values.push_back(std::nextafter(v, 1e300));
        values.push_back(std::nextafter(v, -1e300));
    }
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    int differ = 0;
    for (const double v : values) {
        if (!same(Significant15(v), Round15(v)) && ++differ < 10)
            ADD_FAILURE() << "Significant15(" << std::setprecision(17) << v << ")";
        for (int places = -2; places <= 16; ++places) {
            if (!same(RoundHalfAway(v, places), RoundHalfAwayByDigits(v, places)) && ++differ < 10)
                ADD_FAILURE() << "RoundHalfAway(" << std::setprecision(17) << v << ", " << places << ")";
            if (!same(TruncateDecimal(v, places), TruncateDecimalByDigits(v, places)) && ++differ < 10)
                ADD_FAILURE() << "TruncateDecimal(" << std::setprecision(17) << v << ", " << places << ")";
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(NlsFormat, NumbersAsText)
{
    const NlsSettings dot;
    const NlsSettings comma = NlsSettings::Suite();
    struct Case { double v; const char* format; const char* withDot; const char* withComma; };
    const Case cases[] = {
        {1, "", "1", "1"}, {1.5, "", "1.5", "1,5"}, {0.5, "", ".5", ",5"}, {-0.25, "", "-.25", "-,25"},
        {123456789012, "", "123456789012", "123456789012"},
        {1, "00", " 01", " 01"}, {-1, "00", "-01", "-01"}, {7, "00", " 07", " 07"}, {123, "00", "###", "###"},
        {5, "999", "   5", "   5"}, {0, "999", "   0", "   0"}, {1234.5, "9G999D99", " 1,234.50", " 1.234,50"},
        {1234.5, "9,999.99", " 1,234.50", " 1,234.50"}, {0.5, "990.00", "   0.50", "   0.50"},
        {-12.345, "FM9990.00", "-12.35", "-12.35"}, {3, "FM00", "03", "03"},
    };
    for (const Case& c : cases) {
        const std::string f = c.format;
        EXPECT_EQ(f.empty() ? NumberToText(c.v, dot.decimal) : FormatNumber(c.v, f, dot), c.withDot) << c.v << " " << f;
        EXPECT_EQ(f.empty() ? NumberToText(c.v, comma.decimal) : FormatNumber(c.v, f, comma), c.withComma) << c.v << " " << f;
    }
}

TEST(NlsFormat, ReadingNumbers)
{
    const NlsSettings dot;
    const NlsSettings comma = NlsSettings::Suite();
    EXPECT_DOUBLE_EQ(ParseNumber(" 12 ", dot), 12);
    EXPECT_DOUBLE_EQ(ParseNumber("-1.5", dot), -1.5);
    EXPECT_DOUBLE_EQ(ParseNumber("1,5", comma), 1.5);
    EXPECT_DOUBLE_EQ(ParseNumber("1e3", dot), 1000);
    EXPECT_DOUBLE_EQ(ParseNumber("1.234,5", comma, "9G999D9"), 1234.5);
    for (const char* bad : {"", "abc", "1.5", "1,2,3", "--1", "1 2"}) {
        try {
            ParseNumber(bad, comma);
            ADD_FAILURE() << bad;
        } catch (const NlsError& e) {
            EXPECT_STREQ(e.what(), "ORA-01722: invalid number") << bad;
        }
    }
}

TEST(NlsFormat, DatesWriteAndReadBack)
{
    const double dt = EncodeDateTime(2024, 3, 5, 14, 7, 9).value;
    EXPECT_EQ(FormatDate(dt, "DD/MM/YYYY HH24:MI:SS"), "05/03/2024 14:07:09");
    EXPECT_EQ(FormatDate(dt, "YYYY-MM-DD"), "2024-03-05");
    EXPECT_EQ(FormatDate(dt, "DD-Mon-YY HH:MI PM"), "05-Mar-24 02:07 PM");
    EXPECT_EQ(FormatDate(dt, "\"dia\" DD"), "dia 05");
    EXPECT_DOUBLE_EQ(ParseDate("05/03/2024 14:07:09", "DD/MM/YYYY HH24:MI:SS"), dt);
    // Missing trailing elements are midnight; any punctuation reads as any other.
    EXPECT_DOUBLE_EQ(ParseDate("05/03/2024", "DD/MM/YYYY HH24:MI:SS"), EncodeDate(2024, 3, 5).value);
    EXPECT_DOUBLE_EQ(ParseDate("05-03-2024", "DD/MM/YYYY"), EncodeDate(2024, 3, 5).value);
    EXPECT_DOUBLE_EQ(ParseDate("5/3/24", "DD/MM/YY"), EncodeDate(2024, 3, 5).value);
    EXPECT_DOUBLE_EQ(ParseDate("05-MAR-2024", "DD-MON-YYYY"), EncodeDate(2024, 3, 5).value);
    struct Bad { const char* text; const char* format; const char* error; };
    const Bad bad[] = {
        {"xx/03/2024", "DD/MM/YYYY", "ORA-01858"}, {"05/13/2024", "DD/MM/YYYY", "ORA-01843"},
        {"31/02/2024", "DD/MM/YYYY", "ORA-01847"}, {"05/03/2024 25:00", "DD/MM/YYYY HH24:MI", "ORA-01850"},
        {"05/03/2024 extra", "DD/MM/YYYY", "ORA-01830"}, {"0503x2024", "DDMMYYYY", "ORA-01858"},
    };
    for (const Bad& b : bad) {
        try {
            ParseDate(b.text, b.format);
            ADD_FAILURE() << b.text;
        } catch (const NlsError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, 9), b.error) << b.text << ": " << e.what();
        }
    }
}
