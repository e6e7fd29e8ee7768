#pragma once
// The module's number and date settings, read once from the regional settings
// and shared by every conversion the module makes. The short date format is the
// module's own ("dd/mm/yyyy" from start-up), whatever the computer says.
#include <string>

namespace korva {

struct FormatSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '/';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longTimeFormat = "hh:nn:ss";
};

// The process-wide settings (pt_BR values until someone sets others).
FormatSettings& Settings();

} // namespace korva
