#pragma once
// Fills the module's number separators from a locale. The neutral C/POSIX locale
// stands for "not set": the suite's Brazilian settings (',' and '.') apply then.
#include <QLocale>

namespace korva::ui {

void ApplyRegionalSettings(const QLocale& locale);

} // namespace korva::ui
