#pragma once
// The module's plain window class: a top-level dialog window with the events,
// key preview and modal showing that the module's windows are written against.
#include "platform/ui/Events.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/PopupMenu.h"

#include <QDialog>
#include <QPointer>

class QEventLoop;

namespace korva::ui {

enum class BorderStyle { None, Single, Sizeable };
enum class FormPosition { Designed, ScreenCenter };

class Form : public QDialog, public KeyEventProperties {
    Q_OBJECT
public:
    // owner: a widget (the window goes with it), the Application (on its
    // ownership list), or nullptr (the caller frees it, or Release()).
    explicit Form(QObject* owner = nullptr);
    ~Form() override;

    // Runs OnCreate once. The creator calls it after the whole object, the
    // derived window's layout included, is built (Application::CreateForm does).
    void AfterConstruction();
    // Runs OnDestroy once; called before the window is freed by Release, by
    // its Application owner or, at the latest, by the destructor.
    void BeforeDestruction();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    void SetClientSize(int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    BorderStyle GetBorderStyle() const { return borderStyle_; }
    // Single: fixed size; Sizeable: the user may resize; None: no frame.
    void SetBorderStyle(BorderStyle style);
    // Title-bar buttons besides the system menu.
    void SetBorderIcons(bool minimize, bool maximize);

    FormPosition Position() const { return position_; }
    void SetPosition(FormPosition position) { position_ = position; }

    // Key preview: the window's OnKeyDown / OnKeyPress see every key before the
    // focused control does, and may swallow it (set it to 0).
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }

    // Events (OnKeyDown / OnKeyPress come from KeyEventProperties).
    NotifyEvent OnCreate;
    NotifyEvent OnShow;
    CloseEvent OnClose;   // the action comes preset to Hide
    NotifyEvent OnDestroy;

    // Shows the window modally in a nested message loop; returns when the
    // modal result becomes non-zero or the window closes (then mrCancel).
    ModalResult ShowModal();
    void Show();
    // Closes through OnClose's action: Hide hides (a modal window ends its
    // loop), Free releases the window, None keeps it open.
    void Close();
    // Frees the window once the pending messages are handled.
    void Release();

    ModalResult GetModalResult() const { return modalResult_; }
    // A non-zero result ends a modal showing.
    void SetModalResult(ModalResult result);
    bool InModalLoop() const { return modalLoop_ != nullptr; }

    // The control with the focus in this window (the last one, when the window
    // is not active); nullptr when the window itself has it.
    QWidget* ActiveControl() const;
    // nullptr takes the focus away from the control and leaves it with the window.
    void SetActiveControl(QWidget* control);
    // Moves the focus to the next (or previous) control in tab order, wrapping
    // around and skipping controls that take no focus by tab; with no control
    // focused it goes to the first one.
    void SelectNext(bool forward = true);

    // The window's context menu; its shortcuts act from any control inside.
    PopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(PopupMenu* menu);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Keeps QDialog from accepting on Enter and rejecting on Esc: a window
    // decides for itself what those keys do.
    void keyPressEvent(QKeyEvent* e) override;
    // accept() / reject() of code written for QDialog end a modal showing too.
    void done(int r) override;

private:
    void applySizeConstraints();
    void centreOnScreen();
    bool runClose(); // true when the window closed
    CloseAction askClose(); // runs OnClose; None when it refuses or fails

    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    FormPosition position_ = FormPosition::Designed;
    bool keyPreview_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool centred_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    bool minimizeBox_ = false;
    bool maximizeBox_ = false;
    ModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<PopupMenu> popupMenu_;
};

} // namespace korva::ui
