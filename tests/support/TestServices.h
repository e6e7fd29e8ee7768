#pragma once
// Test doubles of the services (the only ones: tests do not write their own),
// and a guard that puts them all in place for the life of a test and the Qt
// ones back afterwards:
//
//   korva::test::TestServices svc;             // in the test body or fixture
//   svc.messages->answers.push_back(mrYes);  // the next box answers Yes
//   ... drive the window ...
//   EXPECT_EQ(svc.messages->shown.size(), 1u);
//   EXPECT_EQ(svc.beeper->count, 2);
#include "platform/ui/Services.h"

#include <deque>

namespace korva::test {

class TestMessageService : public ui::IMessageService {
public:
    ui::ModalResult Show(const ui::MessageRequest& request) override;

    std::vector<ui::MessageRequest> shown;
    // Answers in turn; when empty the box answers OK if it has that button,
    // else its first button.
    std::deque<ui::ModalResult> answers;
};

class TestPrintDialogService : public ui::IPrintDialogService {
public:
    bool Execute(QPrinter& printer, const ui::PrintDialogOptions& options) override;

    std::vector<ui::PrintDialogOptions> calls;
    std::deque<bool> answers; // default: accepted
    // When set, the printer writes this PDF file instead of printing, so an
    // accepted dialog leaves something the test can read back.
    QString pdfPath;
};

class TestSaveDialogService : public ui::ISaveDialogService {
public:
    std::optional<QString> Execute(const ui::SaveDialogOptions& options) override;

    std::vector<ui::SaveDialogOptions> calls;
    std::deque<std::optional<QString>> answers; // default: cancelled
};

class TestBeepService : public ui::IBeepService {
public:
    void Beep() override { ++count; }
    int count = 0;
};

class TestClipboardService : public ui::IClipboardService {
public:
    void SetText(const QString& t) override { text = t; ++sets; }
    QString Text() const override { return text; }
    QString text;
    int sets = 0;
};

class TestOpenFileService : public ui::IOpenFileService {
public:
    bool Open(const QString& path) override { opened.push_back(path); return result; }
    bool OpenInOfficeSuite(const QString& path) override { openedInOfficeSuite.push_back(path); return officeSuiteResult; }
    std::vector<QString> opened;
    bool result = true;
    std::vector<QString> openedInOfficeSuite;
    bool officeSuiteResult = true;
};

// A clock standing still at `now`; while installed korva::Now() reads it too.
class TestClockService : public ui::IClockService {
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

} // namespace korva::test
