#include "tests/support/TestServices.h"

#include <QPrinter>

#include <algorithm>

namespace korva::test {

using namespace korva::ui;

ModalResult TestMessageService::Show(const MessageRequest& request)
{
    shown.push_back(request);
    if (!answers.empty()) {
        const ModalResult r = answers.front();
        answers.pop_front();
        return r;
    }
    if (std::find(request.buttons.begin(), request.buttons.end(), MsgDlgBtn::OK) != request.buttons.end())
        return mrOk;
    return request.buttons.empty() ? mrOk : ResultOf(request.buttons.front());
}

bool TestPrintDialogService::Execute(QPrinter& printer, const PrintDialogOptions& options)
{
    calls.push_back(options);
    if (!pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
    }
    if (answers.empty())
        return true;
    const bool r = answers.front();
    answers.pop_front();
    return r;
}

std::optional<QString> TestSaveDialogService::Execute(const SaveDialogOptions& options)
{
    calls.push_back(options);
    if (answers.empty())
        return std::nullopt;
    const bool chosen = answers.front().has_value();
    const QString path = chosen ? *answers.front() : QString();
    answers.pop_front();
    if (!chosen)
        return std::nullopt;
    return path;
}

TestClockService::TestClockService()
{
    korva::SetClockForTesting([this] { return now; });
}

TestClockService::~TestClockService()
{
    korva::SetClockForTesting(nullptr);
}

TestServices::TestServices()
{
    auto m = std::make_unique<TestMessageService>();
    auto p = std::make_unique<TestPrintDialogService>();
    auto s = std::make_unique<TestSaveDialogService>();
    auto b = std::make_unique<TestBeepService>();
    auto c = std::make_unique<TestClipboardService>();
    auto o = std::make_unique<TestOpenFileService>();
    auto k = std::make_unique<TestClockService>();
    messages = m.get();
    printDialog = p.get();
    saveDialog = s.get();
    beeper = b.get();
    clipboard = c.get();
    openFile = o.get();
    clock = k.get();
    Services::SetMessages(std::move(m));
    Services::SetPrintDialog(std::move(p));
    Services::SetSaveDialog(std::move(s));
    Services::SetBeeper(std::move(b));
    Services::SetClipboard(std::move(c));
    Services::SetOpenFile(std::move(o));
    Services::SetClock(std::move(k));
}

TestServices::~TestServices()
{
    Services::Reset();
}

} // namespace korva::test
