#pragma once
// The value of one field of a pipeline's current row, formatted: numbers with
// a picture format ("##,#0.00", "#000"), dates with a date format
// ("dd/mm/yyyy hh:nn"), both with the module's regional settings; without a
// format the value's own text.
#include "platform/report/TextElement.h"

#include <string>

namespace korva::report {

class DataField : public TextElement {
public:
    DataField(DataPipeline* pipeline, std::string field, const RectMM& frame, const FontSpec& font = {},
              Align align = Align::Left)
        : TextElement(frame, font, align), pipeline(pipeline), field(std::move(field))
    {
    }

    DataPipeline* pipeline;
    std::string field;
    std::string format;

    QString Text(const LayoutContext& ctx) const override;

    static std::string FormatValue(const Variant& v, const std::string& format);
};

} // namespace korva::report
