#pragma once
// The services that reach outside the window: message boxes, the print and save
// dialogs, the beep, the clipboard, opening a file in another program and the
// local clock. Each sits behind an interface; production uses the Qt ones,
// tests put doubles in place (TestServices) and observe or answer them.
#include "platform/core/DateTime.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/ModalResult.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace korva::ui {

// A message box as it will be shown: every caption already in the active language.
struct MessageRequest {
    MsgDlgType type = MsgDlgType::Information;
    QString title;
    QString text;
    std::vector<MsgDlgBtn> buttons;   // in display order
    QStringList buttonCaptions;       // same order, "&" marks the mnemonic
    int defaultButton = 0;            // index into buttons
    ModalResult escapeResult = mrCancel; // what closing the box otherwise gives
};

class IMessageService {
public:
    virtual ~IMessageService() = default;
    virtual ModalResult Show(const MessageRequest& request) = 0;
};

struct PrintDialogOptions {
    bool pageRangeEnabled = true;
    bool printToFileAllowed = false;
    int minPage = 1;
    int maxPage = 9999;
};

class IPrintDialogService {
public:
    virtual ~IPrintDialogService() = default;
    // Shows the printer dialog on the printer; true when the user accepted (the
    // choice is then in the printer's settings).
    virtual bool Execute(QPrinter& printer, const PrintDialogOptions& options) = 0;
};

struct SaveDialogOptions {
    QString title;
    QString defaultExtension; // without the dot: "xlsx"
    QString filter;           // Qt filter text: "Excel (*.xlsx)"
    QString fileName;         // suggested name or path
    bool confirmOverwrite = true; // ask before choosing an existing file
};

class ISaveDialogService {
public:
    virtual ~ISaveDialogService() = default;
    // The chosen path (with the extension of the type chosen in the filter
    // list, at first the default one, added when the user typed none), or
    // nothing when the user cancelled.
    virtual std::optional<QString> Execute(const SaveDialogOptions& options) = 0;
};

class IBeepService {
public:
    virtual ~IBeepService() = default;
    virtual void Beep() = 0;
};

class IClipboardService {
public:
    virtual ~IClipboardService() = default;
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
};

class IOpenFileService {
public:
    virtual ~IOpenFileService() = default;
    // Opens the file in the program the desktop associates with its type;
    // false when the desktop has none (then nothing is started).
    virtual bool Open(const QString& path) = 0;
    // Opens the file in the office suite (LibreOffice), when one is installed.
    virtual bool OpenInOfficeSuite(const QString& path) = 0;
};

class IClockService {
public:
    virtual ~IClockService() = default;
    virtual korva::TDateTime Now() = 0;
};

// The registry. Each setter takes over the object; nullptr puts the Qt one back.
class Services {
public:
    static IMessageService& Messages();
    static IPrintDialogService& PrintDialog();
    static ISaveDialogService& SaveDialog();
    static IBeepService& Beeper();
    static IClipboardService& Clipboard();
    static IOpenFileService& OpenFile();
    static IClockService& Clock();

    static void SetMessages(std::unique_ptr<IMessageService> s);
    static void SetPrintDialog(std::unique_ptr<IPrintDialogService> s);
    static void SetSaveDialog(std::unique_ptr<ISaveDialogService> s);
    static void SetBeeper(std::unique_ptr<IBeepService> s);
    static void SetClipboard(std::unique_ptr<IClipboardService> s);
    static void SetOpenFile(std::unique_ptr<IOpenFileService> s);
    static void SetClock(std::unique_ptr<IClockService> s);

    // Puts every Qt service back.
    static void Reset();
};

// Short forms for the code of the windows.
inline void Beep() { Services::Beeper().Beep(); }

} // namespace korva::ui
