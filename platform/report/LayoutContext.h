#pragma once
// What an element sees while it is measured or drawn: the shared fonts, the
// page being drawn and its number, the moment of printing, and the row a
// group footer must show (the last row of the group that just ended, kept
// before the pipeline moved on).
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Page.h"
#include "platform/report/PageResources.h"

#include <string>
#include <utility>
#include <vector>

namespace korva::report {

// Where the flow of the page stands: page index (0-based) and y in mm from the top of the sheet.
struct Cursor {
    int page = 0;
    double y = 0;
    friend bool operator<(const Cursor& a, const Cursor& b) { return a.page != b.page ? a.page < b.page : a.y < b.y; }
};

struct RowSnapshot {
    const DataPipeline* pipeline = nullptr;
    std::vector<std::pair<std::string, Variant>> values;
};

class LayoutContext {
public:
    explicit LayoutContext(PageResources& res) : resources(res) {}

    PageResources& resources;
    Page* page = nullptr;
    int pageNumber = 0;
    TDateTime printTime;
    const RowSnapshot* snapshot = nullptr;

    Variant Value(const DataPipeline* pipeline, const std::string& field) const;
};

} // namespace korva::report
