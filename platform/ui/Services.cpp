#include "platform/ui/Services.h"

#include "platform/ui/QtServices.h"

namespace korva::ui {

namespace {

template <class I, class Q>
struct Slot {
    std::unique_ptr<I> current;
    I& get()
    {
        if (!current)
            current = std::make_unique<Q>();
        return *current;
    }
    void set(std::unique_ptr<I> s) { current = std::move(s); }
};

struct Registry {
    Slot<IMessageService, QtMessageService> messages;
    Slot<IPrintDialogService, QtPrintDialogService> printDialog;
    Slot<ISaveDialogService, QtSaveDialogService> saveDialog;
    Slot<IBeepService, QtBeepService> beeper;
    Slot<IClipboardService, QtClipboardService> clipboard;
    Slot<IOpenFileService, QtOpenFileService> openFile;
    Slot<IClockService, SystemClockService> clock;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

IMessageService& Services::Messages() { return registry().messages.get(); }
IPrintDialogService& Services::PrintDialog() { return registry().printDialog.get(); }
ISaveDialogService& Services::SaveDialog() { return registry().saveDialog.get(); }
IBeepService& Services::Beeper() { return registry().beeper.get(); }
IClipboardService& Services::Clipboard() { return registry().clipboard.get(); }
IOpenFileService& Services::OpenFile() { return registry().openFile.get(); }
IClockService& Services::Clock() { return registry().clock.get(); }

void Services::SetMessages(std::unique_ptr<IMessageService> s) { registry().messages.set(std::move(s)); }
void Services::SetPrintDialog(std::unique_ptr<IPrintDialogService> s) { registry().printDialog.set(std::move(s)); }
void Services::SetSaveDialog(std::unique_ptr<ISaveDialogService> s) { registry().saveDialog.set(std::move(s)); }
void Services::SetBeeper(std::unique_ptr<IBeepService> s) { registry().beeper.set(std::move(s)); }
void Services::SetClipboard(std::unique_ptr<IClipboardService> s) { registry().clipboard.set(std::move(s)); }
void Services::SetOpenFile(std::unique_ptr<IOpenFileService> s) { registry().openFile.set(std::move(s)); }
void Services::SetClock(std::unique_ptr<IClockService> s) { registry().clock.set(std::move(s)); }

void Services::Reset()
{
    SetMessages(nullptr);
    SetPrintDialog(nullptr);
    SetSaveDialog(nullptr);
    SetBeeper(nullptr);
    SetClipboard(nullptr);
    SetOpenFile(nullptr);
    SetClock(nullptr);
}

} // namespace korva::ui
