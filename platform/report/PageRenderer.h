#pragma once
// Draws a generated page with a QPainter: the one drawing routine of the
// screen viewer, the printer and the PDF file. Every text sits where the
// layout put it (start and baseline), so only the glyphs come from the
// device's rendering of the font; line and page breaks never depend on it.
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
