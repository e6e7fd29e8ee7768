#include "platform/report/PageSetup.h"

namespace korva::report {

PageSetup PageSetup::Letter()
{
    PageSetup s;
    s.SetPaperSize(215.9, 279.4);
    return s;
}

PageSetup PageSetup::A4()
{
    PageSetup s;
    s.SetPaperSize(210.0, 297.0);
    return s;
}

double PageSetup::PageWidth() const
{
    return orientation == Orientation::Portrait ? paperWidth : paperHeight;
}

double PageSetup::PageHeight() const
{
    return orientation == Orientation::Portrait ? paperHeight : paperWidth;
}

} // namespace korva::report
