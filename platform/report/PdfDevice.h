#pragma once
// Writes pages into a PDF file as they come (fonts embedded as subsets).
// The writer's margins are zero: every position comes from the page itself.
// Failing to open the file (missing folder, file locked) throws korva::Exception.
#include "platform/report/PageSink.h"

#include <memory>
#include <string>

class QPdfWriter;
class QPainter;

namespace korva::report {

class PdfDevice : public PageSink {
public:
    explicit PdfDevice(std::string path, int resolutionDpi = 1200);
    ~PdfDevice() override;

    void Begin(const PageSetup& setup, std::shared_ptr<const PageResources> resources) override;
    void AddPage(Page&& page) override;
    void End() override;

    int Resolution() const { return resolution_; } // as the writer reports it
    int PagesWritten() const { return pages_; }

private:
    std::string path_;
    int requested_;
    int resolution_ = 0;
    int pages_ = 0;
    std::shared_ptr<const PageResources> resources_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace korva::report
