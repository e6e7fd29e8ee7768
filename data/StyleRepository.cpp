#include "data/StyleRepository.h"

namespace korva::data {

namespace {

GridStyle style(int n, const char* bg, const char* fg, const char* font, int px, bool bold = false)
{
    GridStyle s;
    s.name = "cxStyle" + std::to_string(n);
    s.background = QColor(QString::fromLatin1(bg));
    if (fg) s.textColor = QColor(QString::fromLatin1(fg));
    if (font) {
        s.fontName = QString::fromLatin1(font);
        s.fontPixels = px;
        s.ansiCharset = QString::fromLatin1(font) == QLatin1String("Verdana");
    }
    s.bold = bold;
    return s;
}

} // namespace

StyleRepository::StyleRepository()
    : styles_{{
          style(1, "#FFFFFF", "#000000", "Verdana", 11), style(2, "#F1F0ED", "#000000", "Verdana", 11),
          style(3, "#FFFFFF", "#000000", "Verdana", 11), style(4, "#D4D0C8", "#000000", "Verdana", 11),
          style(5, "#808080", "#D4D0C8", "Verdana", 11), style(6, "#3A6EA5", "#FFFFFF", "Verdana", 11),
          style(7, "#DEDEBC", nullptr, "Verdana", 11), style(8, "#0A246A", "#FFFFFF", "Verdana", 11),
          style(9, "#D4D0C8", "#000000", "Verdana", 11), style(10, "#FFFFFF", "#0A246A", "Verdana", 11),
          style(11, "#0A246A", "#FFFFFF", "Verdana", 11), style(12, "#D4D0C8", "#000000", "Tahoma", 13),
          style(13, "#FFFFFF", "#000000", "Tahoma", 13), style(14, "#D4D0C8", "#000000", nullptr, 0),
          style(15, "#FFFFFF", "#000000", nullptr, 0), style(16, "#D4D0C8", "#000000", "Tahoma", 13),
          style(17, "#808080", "#D4D0C8", "Tahoma", 13), style(18, "#3A6EA5", "#FFFFFF", "Tahoma", 13, true),
          style(19, "#D4D0C8", "#000000", "Tahoma", 13, true), style(20, "#0A246A", "#FFFFFF", "Tahoma", 13),
          style(21, "#D4D0C8", "#000000", "Tahoma", 13, true), style(22, "#FFFFFF", "#0A246A", "Tahoma", 13),
          style(23, "#0A246A", "#FFFFFF", "Tahoma", 13),
      }}
{
    auto fill = [](GridStyleSheet& s) {
        s.content = "cxStyle1";
        s.contentEven = "cxStyle2";
        s.contentOdd = "cxStyle3";
        s.inactive = "cxStyle8";
        s.selection = "cxStyle11";
        s.footer = "cxStyle4";
        s.group = "cxStyle5";
        s.groupByBox = "cxStyle6";
        s.header = "cxStyle7";
        s.indicator = "cxStyle9";
        s.preview = "cxStyle10";
    };
    default_.name = "Default";
    fill(default_);
    default2_.name = "Default2";
    default2_.bandedTable = true;
    fill(default2_);
    default2_.bandHeader = "cxStyle12";
}

const GridStyle* StyleRepository::Find(const std::string& name) const
{
    for (const auto& s : styles_)
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace korva::data
