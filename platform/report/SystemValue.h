#pragma once
// Values the engine knows while printing: the moment of the print (taken once
// per print, so every page shows the same time) and the page number.
#include "platform/report/TextElement.h"

#include <string>

namespace korva::report {

class SystemValue : public TextElement {
public:
    enum class Kind { PrintDateTime, PageNumber };

    SystemValue(Kind kind, const RectMM& frame, const FontSpec& font = {}, Align align = Align::Left)
        : TextElement(frame, font, align), kind(kind)
    {
    }

    Kind kind;
    // For PrintDateTime: "dd/mm/yyyy hh:nn" and the like; empty gives the short date format.
    std::string format;

    QString Text(const LayoutContext& ctx) const override;
};

} // namespace korva::report
