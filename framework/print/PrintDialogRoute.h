#pragma once
// The report engine asks for its print dialog through a hook; the framework
// answers it with the print dialog service, so the user sees the same dialog
// everywhere and tests can answer it.
namespace korva::print {

// Installs the route (again, harmlessly, when already installed). The dialog
// offers page ranges and printing to a file.
void RoutePrintDialogThroughServices();

} // namespace korva::print
