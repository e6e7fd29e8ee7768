#pragma once
// Grid styles the suite's other windows share; no window of this module uses
// them, but they belong to the data module every window reaches.
#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <string>

namespace korva::data {

struct GridStyle {
    std::string name;
    QColor background;
    std::optional<QColor> textColor;   // unset: the grid's own
    std::optional<QString> fontName;   // unset: the grid's own
    int fontPixels = 0;
    bool bold = false;
    bool ansiCharset = false;          // Verdana styles use the Western set
};

struct GridStyleSheet {
    std::string name;
    std::string caption = "Windows Standard";
    bool builtIn = true;
    bool bandedTable = false;
    // Element -> style name.
    std::string content, contentEven, contentOdd, inactive, selection, footer, group, groupByBox,
        header, indicator, preview, bandHeader;
};

class StyleRepository {
public:
    StyleRepository();
    const std::array<GridStyle, 23>& Styles() const { return styles_; }
    const GridStyle* Find(const std::string& name) const;
    const GridStyleSheet& Default() const { return default_; }
    const GridStyleSheet& Default2() const { return default2_; }

private:
    std::array<GridStyle, 23> styles_;
    GridStyleSheet default_;
    GridStyleSheet default2_;
};

} // namespace korva::data
