#pragma once
// What every printed page of the balance sheet shares, whichever layout prints
// it: the fonts, the money format and the publisher's footer, so the balance
// sheet and its comparison look like one report.
#include "platform/report/ReportTypes.h"

namespace korva::balanco {

inline const report::FontSpec k8{"Arial", 8};
inline const report::FontSpec k8Bold{"Arial", 8, true};
inline const report::FontSpec k8Italic{"Arial", 8, false, true};
inline const report::FontSpec k9Bold{"Arial", 9, true};
inline const report::FontSpec k14Bold{"Arial", 14, true};

inline constexpr const char* kMoney = "##,#0.00";
// The moment of printing in the page footer.
inline constexpr const char* kPrintedAt = "dd/mm/yyyy hh:nn";
// The publisher's caption at the left of every page footer.
inline constexpr const char* kPublisher = "Korva - Sistemas Corporativos";

} // namespace korva::balanco
