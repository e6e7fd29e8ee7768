#pragma once
// Fixed text; the before-print step may change it at run time. A caption is
// never cut: wider than its frame, the frame grows to the text from the edge
// its alignment keeps.
#include "platform/report/TextElement.h"

#include <string>

namespace korva::report {

class Label : public TextElement {
public:
    Label(const QString& text, const RectMM& frame, const FontSpec& font = {}, Align align = Align::Left)
        : TextElement(frame, font, align), text_(text)
    {
        growToText = true;
    }

    void SetText(const QString& text) { text_ = text; }
    void SetText(const std::string& utf8) { text_ = QString::fromStdString(utf8); }
    void SetText(const char* utf8) { text_ = QString::fromUtf8(utf8); }
    const QString& GetText() const { return text_; }
    QString Text(const LayoutContext&) const override { return text_; }

private:
    QString text_;
};

} // namespace korva::report
