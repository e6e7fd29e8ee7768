#pragma once
// The banded report engine in one include.
//
// Definitions (millimetres; positions of elements are within their band or region):
//   Report        page set-up, page header and footer bands, the body, BeforePrint,
//                 device name ("Screen", "Printer", "PDFFile"), output file, print dialog
//                 switch; Print(), PrintToDevices(), GeneratePages(), Generate(sink),
//                 ElementByName<T>(name) for the before-print step.
//   PageSetup     paper (Letter(), A4() or any size), orientation, margins, document name.
//   ReportBody    pipeline, title, groups, detail, summary (main report and subreports).
//   Band          height (the least it takes; grows to fit), visible, Add<Element>(...).
//   Group         break pipeline and field, header and footer; never breaks when no
//                 pipeline provides the field (its footer then closes the report once).
//   Elements      Label, DataField (format "##,#0.00", "#000", "dd/mm/yyyy hh:nn"),
//                 TextBlock (word wrap, grows its band, continues over pages),
//                 SystemValue (print date-time, page number), ReportImage, Line, Box,
//                 CheckBox, Region (holds elements, stretches, PlaceBelow(other, gap)),
//                 SubReport (its own body over its own pipeline, in the page flow).
// Data:           DataPipeline (abstract), MemoryPipeline; QueryPipeline in korva_report_db.
// Output:         PageList of Page (DrawOp list, mm) with shared PageResources;
//                 PageSink receives pages as they complete: PageList, PdfDevice, PrinterDevice.
// Screen:         PageViewer (zoom modes, navigation, callbacks, scroll bars, Print).
//
// Sketch of a stretching section with a region placed below another:
//   Group& closing = report.body.AddGroup(nullptr, "NO_SUCH_FIELD"); // never breaks
//   Region& a = closing.footer.Add<Region>(RectMM{1.323, 0, 201.374, 10});
//   SubReport& sa = a.Add<SubReport>(RectMM{0, 0, 201.374, 10}, &pipelineA);
//   sa.body.detail.height = 3.818; sa.body.detail.Add<DataField>(&pipelineA, "NAME", RectMM{...});
//   Region& b = closing.footer.Add<Region>(RectMM{1.323, 12, 201.374, 8});
//   b.PlaceBelow(a, 2.141);  // always 2.141 mm below wherever region a ends
#include "platform/report/Box.h"
#include "platform/report/CheckBox.h"
#include "platform/report/DataField.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PageList.h"
#include "platform/report/PageViewer.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Region.h"
#include "platform/report/Report.h"
#include "platform/report/ReportImage.h"
#include "platform/report/SubReport.h"
#include "platform/report/SystemValue.h"
#include "platform/report/TextBlock.h"
