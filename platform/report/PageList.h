#pragma once
// The generated pages of one print, kept for the screen viewer, for printing
// again from the viewer and for tests. Memory grows with the pages held and
// nothing else: fonts and pictures live once in the shared resources.
#include "platform/report/PageSink.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace korva::report {

class PageList : public PageSink {
public:
    int Count() const { return static_cast<int>(pages_.size()); }
    bool IsEmpty() const { return pages_.empty(); }
    const Page& At(int index) const { return pages_.at(static_cast<std::size_t>(index)); } // 0-based
    const PageSetup& Setup() const { return setup_; }
    const PageResources& Resources() const { return *resources_; }
    std::shared_ptr<const PageResources> SharedResources() const { return resources_; }
    std::size_t MemoryBytes() const;

    void Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources) override;
    void AddPage(Page&& page) override { pages_.push_back(std::move(page)); }

    // Drives another sink with the held pages (printing from the viewer).
    void Replay(PageSink& sink) const;

private:
    PageSetup setup_;
    std::shared_ptr<const PageResources> resources_ = std::make_shared<PageResources>();
    std::vector<Page> pages_;
};

} // namespace korva::report
