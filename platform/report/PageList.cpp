#include "platform/report/PageList.h"

namespace korva::report {

void PageList::Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources)
{
    setup_ = setup;
    resources_ = std::move(resources);
    pages_.clear();
}

std::size_t PageList::MemoryBytes() const
{
    std::size_t n = sizeof(*this) + (pages_.capacity() - pages_.size()) * sizeof(Page);
    for (const Page& p : pages_)
        n += p.MemoryBytes();
    return n;
}

void PageList::Replay(PageSink& sink) const
{
    sink.Begin(setup_, resources_);
    for (const Page& p : pages_)
        sink.AddPage(Page(p));
    sink.End();
}

} // namespace korva::report
