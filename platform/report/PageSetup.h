#pragma once
// Paper, orientation and margins of a report, in millimetres, and the name
// the spooler shows for the print job.
#include <string>

namespace korva::report {

enum class Orientation { Portrait, Landscape };

class PageSetup {
public:
    static PageSetup Letter(); // 215.9 x 279.4
    static PageSetup A4();     // 210 x 297

    double paperWidth = 215.9;  // as the paper is named (portrait)
    double paperHeight = 279.4;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;
    std::string documentName = "Report";

    void SetPaperSize(double widthMm, double heightMm) { paperWidth = widthMm; paperHeight = heightMm; }
    void SetMargins(double all) { marginLeft = marginTop = marginRight = marginBottom = all; }

    // The sheet as it lies under the print head (orientation applied).
    double PageWidth() const;
    double PageHeight() const;
    double PrintableWidth() const { return PageWidth() - marginLeft - marginRight; }
    double PrintableHeight() const { return PageHeight() - marginTop - marginBottom; }
};

} // namespace korva::report
