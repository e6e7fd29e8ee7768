#pragma once
// The production services over Qt's own dialogs, clipboard and desktop.
#include "platform/ui/Services.h"

namespace korva::ui {

class QtMessageService : public IMessageService {
public:
    ModalResult Show(const MessageRequest& request) override;
};

class QtPrintDialogService : public IPrintDialogService {
public:
    bool Execute(QPrinter& printer, const PrintDialogOptions& options) override;
};

class QtSaveDialogService : public ISaveDialogService {
public:
    std::optional<QString> Execute(const SaveDialogOptions& options) override;
};

class QtBeepService : public IBeepService {
public:
    void Beep() override;
};

class QtClipboardService : public IClipboardService {
public:
    void SetText(const QString& text) override;
    QString Text() const override;
};

class QtOpenFileService : public IOpenFileService {
public:
    bool Open(const QString& path) override;
    bool OpenInOfficeSuite(const QString& path) override;
};

// The module's local clock (korva::Now, which tests may move).
class SystemClockService : public IClockService {
public:
    korva::TDateTime Now() override;
};

} // namespace korva::ui
