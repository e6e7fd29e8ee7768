#pragma once
// Where generated pages go: a page list that keeps them for the viewer, or a
// device (PDF file, printer) that draws each page as soon as it is complete
// and lets it go. Resources grow during generation, so sinks keep the pointer.
#include "platform/report/Page.h"
#include "platform/report/PageResources.h"
#include "platform/report/PageSetup.h"

#include <memory>

namespace korva::report {

class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources) = 0;
    virtual void AddPage(Page&& page) = 0;
    virtual void End() {}
};

} // namespace korva::report
