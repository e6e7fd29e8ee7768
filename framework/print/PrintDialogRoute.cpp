#include "framework/print/PrintDialogRoute.h"

#include "platform/report/PrinterDevice.h"
#include "platform/ui/Services.h"

namespace korva::print {

void RoutePrintDialogThroughServices()
{
    report::PrinterDevice::SetDialogHook([](QPrinter& printer) {
        ui::PrintDialogOptions options;
        options.pageRangeEnabled = true;
        options.printToFileAllowed = true;
        return ui::Services::PrintDialog().Execute(printer, options);
    });
}

} // namespace korva::print
