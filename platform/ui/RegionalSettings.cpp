#include "platform/ui/RegionalSettings.h"

#include "platform/core/FormatSettings.h"

namespace korva::ui {

namespace {

// The settings hold single bytes: a separator outside ASCII (the no-break
// spaces some locales group with) is written as a plain blank.
char asciiOf(const QString& s, char fallback)
{
    if (s.isEmpty())
        return fallback;
    const char16_t c = s.at(0).unicode();
    if (c == 0x00A0 || c == 0x202F)
        return ' ';
    return c < 0x80 ? static_cast<char>(c) : fallback;
}

} // namespace

void ApplyRegionalSettings(const QLocale& locale)
{
    korva::FormatSettings& fs = korva::Settings();
    if (locale.language() == QLocale::C) {
        fs.decimalSeparator = ',';
        fs.thousandSeparator = '.';
        return;
    }
    fs.decimalSeparator = asciiOf(locale.decimalPoint(), ',');
    fs.thousandSeparator = asciiOf(locale.groupSeparator(), '.');
    if (fs.thousandSeparator == fs.decimalSeparator)
        fs.thousandSeparator = fs.decimalSeparator == ',' ? '.' : ',';
}

} // namespace korva::ui
