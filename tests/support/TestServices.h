#pragma once
// Test doubles of the services (the only ones: tests do not write their own),
// and a guard that puts them all in place for the life of a test and the Qt
// ones back afterwards:
//
//   korva::ui::TestServices svc;             // in the test body or fixture
//   svc.messages->answers.push_back(mrYes);  // the next box answers Yes
//   ... drive the window ...
//   EXPECT_EQ(svc.messages->shown.size(), 1u);
//   EXPECT_EQ(svc.beeper->count, 2);
#include "platform/ui/Services.h"

#include <deque>

namespace korva::ui {

class TestMessageService : public IMessageService {
public:
    ModalResult Show(const MessageRequest& request) override;

    std::vector<MessageRequest> shown;
    // Answers in turn; when empty the box answers OK if it has that button,
    // else its first button.
    std::deque<ModalResult> answers;
};

class TestPrintDialogService : public IPrintDialogService {
public:
    bool Execute(QPrinter& printer, const PrintDialogOptions& options) override;

    std::vector<PrintDialogOptions> calls;
    std::deque<bool> answers; // default: accepted
    // When set, the printer writes this PDF file instead of printing, so an
    // accepted dialog leaves something the test can read back.
    QString pdfPath;
};

class TestSaveDialogService : public ISaveDialogService {
public:
    std::optional<QString> Execute(const SaveDialogOptions& options) override;

    std::vector<SaveDialogOptions> calls;
    std::deque<std::optional<QString>> answers; // default: cancelled
};

class TestBeepService : public IBeepService {
public:
    void Beep() override { ++count; }
    int count = 0;
};

class TestClipboardService : public IClipboardService {
public:
    void SetText(const QString& t) override { text = t; ++sets; }
    QString Text() const override { return text; }
    QString text;
    int sets = 0;
};

class TestOpenFileService : public IOpenFileService {
public:
    bool Open(const QString& path) override { opened.push_back(path); return result; }
    std::vector<QString> opened;
    bool result = true;
};

// A clock standing still at `now`; while installed korva::Now() reads it too.
class TestClockService : public IClockService {
public:
    TestClockService();
    ~TestClockService() override;
    korva::TDateTime Now() override { return now; }
    korva::TDateTime now{45000.5};
};

class TestServices {
public:
    TestServices();
    ~TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    // Owned by the registry while this guard lives.
    TestMessageService* messages;
    TestPrintDialogService* printDialog;
    TestSaveDialogService* saveDialog;
    TestBeepService* beeper;
    TestClipboardService* clipboard;
    TestOpenFileService* openFile;
    TestClockService* clock;
};

} // namespace korva::ui
