#include "platform/core/Exception.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NumberText.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <iomanip>

using namespace korva;

TEST(DateTime, DayCountsFromTheSuiteEpoch)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30).value, 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).value, 2.0);
    EXPECT_EQ(EncodeDate(2024, 1, 31).value, 45322.0);
    const auto p = DecodeDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 10));
    EXPECT_EQ(p.year, 2024); EXPECT_EQ(p.month, 2); EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 13); EXPECT_EQ(p.minute, 45); EXPECT_EQ(p.second, 10);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

TEST(SysUtils, StrToIntFollowsTheSystemRules)
{
    struct Case { const char* text; bool ok; int value; };
    const Case cases[] = {
        {"12", true, 12}, {"  7", true, 7}, {"-3", true, -3}, {"+4", true, 4}, {"$1F", true, 31},
        {"0x10", true, 16}, {"", false, 0}, {"1a", false, 0}, {"12 ", false, 0}, {"1.0", false, 0},
        {"2147483648", false, 0},
    };
    for (const auto& c : cases) {
        auto v = TryStrToInt(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (c.ok && v) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

TEST(SysUtils, NumberFormatsWithBrazilianSeparators)
{
    struct Case { const char* fmt; double v; const char* expect; };
    const Case cases[] = {
        {"##,#0.00", 1234.5, "1.234,50"}, {"##,#0.00", -3, "-3,00"}, {"##,#0.00", 0, "0,00"},
        {"##,#0.00", 1234567.891, "1.234.567,89"}, {"##,#0.00", 2.675, "2,68"}, {"##,#0.00", -0.001, "0,00"},
        {"#000", 1, "001"}, {"#000", 1234, "1234"}, {"#000", 0, "000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.fmt, c.v), c.expect) << c.fmt << " " << c.v;
    EXPECT_EQ(FormatFixed(1234.5, 2, false), "1234,50");
    EXPECT_EQ(FormatFixed(1234.5, 2, true), "1.234,50");
    EXPECT_EQ(FormatFixed(3, 0, true), "3");
}

// One rounding to the shown decimals, half away from zero, on the decimal the
// value stands for (its 15 significant digits, as the suite's decimal server
// keeps numbers): just under a half cent rounds down, a half cent up, whatever
// the binary noise and the sign.
TEST(SysUtils, MoneyRoundsOnceHalfAwayFromZero)
{
    struct Case { double v; const char* expect; };
    const Case cases[] = {
        {86.244996, "86,24"},            // once rounded to five decimals it would be 86,245, then 86,25
        {86.2449, "86,24"},
        {1.234999999, "1,23"},
        {1.23499999999999, "1,23"},       // fifteen significant digits still under the half
        {1.005, "1,01"},                  // stored as 1.00499999999999989...
        {2.675, "2,68"},
        {0.125, "0,13"},
        {0.005, "0,01"},
        {0.0049999, "0,00"},
        {-86.244996, "-86,24"},
        {-2.675, "-2,68"},
        {-0.005, "-0,01"},
        {-0.004999, "0,00"},               // rounds to zero: no minus sign
        {999.995, "1.000,00"},
        {9999999999.995, "10.000.000.000,00"},
        {123456789012.344, "123.456.789.012,34"},
        {123456789012.345, "123.456.789.012,35"},
        {-4999999999999.994, "-4.999.999.999.999,99"},
        {0.1 + 0.2, "0,30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat("##,#0.00", c.v), c.expect) << std::setprecision(17) << c.v;
    EXPECT_EQ(FormatFixed(86.244996, 2, false), "86,24");
    EXPECT_EQ(FormatFixed(86.244996, 5, false), "86,24500");
    EXPECT_EQ(FormatFixed(-1.5, 0, false), "-2");
    EXPECT_EQ(FormatFixed(2.5, 0, false), "3");
    EXPECT_EQ(FormatFixed(1e20, 2, true), "100.000.000.000.000.000.000,00");
    EXPECT_EQ(FormatFixed(1.5, 20, false), "1,50000000000000000000");
}

TEST(SysUtils, FloatTextRoundTrips)
{
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(12), "12");
    EXPECT_EQ(FloatToStr(-0.25), "-0,25");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(FloatToStr(2380), "2380");
    EXPECT_EQ(FloatToStr(1e15), "1E+15");
    EXPECT_EQ(FloatToStr(1.5e20), "1,5E+20");
    EXPECT_EQ(FloatToStr(0.00001), "0,00001");
    EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
    EXPECT_EQ(FloatToStr(123456789012345.6), "123456789012346");
    EXPECT_EQ(*TryStrToFloat(" -2380,25 "), -2380.25);
    EXPECT_EQ(*TryStrToFloat("+1,5e3"), 1500);
    EXPECT_FALSE(TryStrToFloat("1,5,0").has_value());
    EXPECT_FALSE(TryStrToFloat("inf").has_value());
    EXPECT_EQ(*TryStrToFloat("1,5"), 1.5);
    EXPECT_FALSE(TryStrToFloat("1.5").has_value());
    EXPECT_FALSE(TryStrToFloat("abc").has_value());
}

TEST(SysUtils, DatesInTheModuleShortFormat)
{
    const TDateTime d = EncodeDate(2024, 3, 5);
    EXPECT_EQ(DateToStr(d), "05/03/2024");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", EncodeDateTime(2024, 3, 5, 7, 8, 9)), "05/03/2024 07:08");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 3, 5, 7, 8, 9)), "05/03/2024 07:08:09");
    EXPECT_EQ(TryStrToDate("05/03/2024")->value, d.value);
    EXPECT_FALSE(TryStrToDate("31/02/2024").has_value());
    EXPECT_EQ(TryStrToDateTime("05/03/2024 07:08:09")->value, EncodeDateTime(2024, 3, 5, 7, 8, 9).value);
}

TEST(SysUtils, UpperCaseRaisesOnlyAsciiLetters)
{
    EXPECT_EQ(UpperCase("São joão"), "SãO JOãO");
    EXPECT_EQ(Trim("  a b \t"), "a b");
}

TEST(Variant, KeepsTheKindsApart)
{
    EXPECT_EQ(Variant::FromSmallInt(3).Kind(), VarKind::SmallInt);
    EXPECT_EQ(Variant(12).Kind(), VarKind::Integer);
    EXPECT_EQ(Variant(1.5).Kind(), VarKind::Double);
    EXPECT_EQ(Variant("x").Kind(), VarKind::String);
    EXPECT_EQ(Variant::FromInt64(5).AsInteger(), 5);
    EXPECT_EQ(Variant::FromCurrency(Currency::FromDouble(1.2345)).AsDouble(), 1.2345);
    EXPECT_EQ(Variant(EncodeDate(2024, 1, 2)).AsString(), "02/01/2024");
    EXPECT_TRUE(Variant::Null().IsNull());
    EXPECT_THROW(Variant::Null().AsDouble(), EConvertError);
    EXPECT_EQ(Variant("1,25").AsDouble(), 1.25);
}

// Under the users' pt_BR locale the C library writes and reads a comma; the
// module's own text of numbers never follows it.
TEST(NumberText, FullStopWhateverTheCLibraryLocale)
{
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (numeric.rfind("pt_BR", 0) == 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        EXPECT_STREQ(buf, "1,5") << "the test runs under pt_BR but the C library does not show it";
    }
    struct Case { double v; const char* text; };
    const Case cases[] = {{2380.25, "2380.25"}, {-0.1, "-0.1"}, {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"}, {3, "3"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShortestPlainText(c.v), c.text);
        EXPECT_EQ(ParsePlainNumber(c.text), c.v) << c.text;
    }
    EXPECT_EQ(ParsePlainNumber("+1.5e3"), 1500.0);
    for (const char* bad : {"", "1,5", " 1.5", "1.5 ", "+-1", "inf", "nan", "0x10", "1e999"})
        EXPECT_FALSE(ParsePlainNumber(bad).has_value()) << bad;
    const Decimal15 d = ToDecimal15(-86.244996);
    EXPECT_EQ(d.digits, "862449960000000");
    EXPECT_EQ(d.exponent, 1);
    EXPECT_TRUE(d.negative);
    // Sums carry binary noise below the 15th digit; rounded, the double is
    // the one the 15-digit text reads back as.
    struct Noisy { double v; const char* shown; };
    const Noisy noisy[] = {{9844254.000100002, "9844254.0001"}, {66776.54000000001, "66776.54"}, {0.1 + 0.2, "0.3"},
                           {-1234567.8900000001, "-1234567.89"}, {123456789012345678.0, "123456789012346000"}};
    for (const auto& c : noisy) {
        EXPECT_EQ(Round15(c.v), ParsePlainNumber(c.shown).value()) << c.shown;
        EXPECT_EQ(Round15(c.v), ParsePlainNumber(NumberToText(c.v, '.')).value()) << c.shown;
    }
    EXPECT_NE(9844254.000100002, 9844254.0001) << "the case above would prove nothing";
    EXPECT_EQ(Round15(0.0), 0.0);
    EXPECT_TRUE(std::isinf(Round15(-HUGE_VAL)));
    EXPECT_TRUE(std::isnan(Round15(std::nan(""))));
    EXPECT_EQ(FormatFloat("##,#0.00", 2380), "2.380,00");
    EXPECT_EQ(FormatFloat("#000", 1), "001");
}

// Legacy rows written in the old single-byte code page become UTF-8; text
// that already is UTF-8 (or plain ASCII) passes unchanged.
TEST(LegacyText, InvalidUtf8IsReadAsWindows1252)
{
    struct Case {
        std::string bytes;
        bool valid;
        std::string utf8;
    };
    const Case cases[] = {
        {"", true, ""},
        {"BANCO DO BRASIL", true, "BANCO DO BRASIL"},
        {"Conta Poupan\xc3\xa7" "a \xe2\x82\xac \xf0\x9f\x98\x80", true, "Conta Poupan\xc3\xa7" "a \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"Conta Poupan\xe7" "a S\xe3o Jo\xe3o", false, "Conta Poupan\xc3\xa7" "a S\xc3\xa3o Jo\xc3\xa3o"},
        {"\x80 \x93x\x94 \x81 \x9f\xff", false, "\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d \xc2\x81 \xc5\xb8\xc3\xbf"},
        {"\xc0\xaf", false, "\xc3\x80\xc2\xaf"},               // overlong "/"
        {"\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xe2\x82\xac"}, // a surrogate
        {"\xf4\x90\x80\x80", false, "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"}, // above U+10FFFF
        {"fim \xc3", false, "fim \xc3\x83"},                    // cut in the middle of a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(TextAsUtf8(c.bytes), c.utf8);
        EXPECT_TRUE(IsValidUtf8(TextAsUtf8(c.bytes)));
    }
}

TEST(EDatabaseError, TheDialectNumberIsReadOnceFromTheText)
{
    struct Case { const char* text; int code; };
    const Case cases[] = {
        {"ORA-01017: invalid username/password; logon denied", 1017},
        {"ORA-20999: CTB_ONLINE: Contabilização on-line rejeitada", 20999},
        {"ORA-00001: unique constraint (KORVA.X) violated", 1},
        {"ORA-1017: short", 0},
        {"ora-01017: lower case", 0},
        {"statement nested too deeply (x)", 0},
        {"erro: ORA-01017 no meio", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EDatabaseError(c.text).Code(), c.code) << c.text;
}
