#pragma once
// Writes pages into a PDF file as they come (fonts embedded as subsets).
// The writer's margins are zero: every position comes from the page itself.
// The file appears whole at End (AtomicFile): until then, and when anything
// fails, an existing file keeps its contents. Failing to create or write the
// file (missing folder, read-only file, full disk) throws korva::EFileError.
#include "platform/report/PageSink.h"

#include <memory>
#include <string>

class QIODevice;
class QPdfWriter;
class QPainter;

namespace korva {
class AtomicFile;
}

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
    // Destroyed after the writer that writes into them.
    std::unique_ptr<AtomicFile> file_;
    std::unique_ptr<QIODevice> device_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace korva::report
