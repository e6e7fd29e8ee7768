#pragma once
// Draws a generated page with a QPainter: the one drawing routine of the
// screen viewer, the printer and the PDF file. Text uses the same fonts (in
// layout units) the page was measured with, scaled to the device, so line
// and page breaks never depend on the device.
#include "platform/report/Page.h"
#include "platform/report/PageResources.h"

class QPainter;

namespace korva::report {

class PageRenderer {
public:
    // `devicePerMm`: device units per millimetre; the page's top-left corner
    // lands at the painter's current origin.
    static void Render(QPainter& painter, const Page& page, const PageResources& res, double devicePerMm);
};

} // namespace korva::report
