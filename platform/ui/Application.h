#pragma once
// The module's application object: one per module, created at start-up. It owns
// the module's shared objects and the windows given to it, creates windows by
// class, runs the application-wide exception handler and processes messages.
// Qt's own application object belongs to the host; this one creates it only when
// the host has none, and then destroys it last.
#include "platform/core/Exception.h"
#include "platform/ui/ModalResult.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class QApplication;
class QWidget;

namespace korva::ui {

class Form;

using ExceptionEvent = std::function<void(QObject* sender, const korva::Exception& e)>;

class Application : public QObject {
    Q_OBJECT
public:
    // Fills the module's number separators from the regional settings and,
    // when the process has no Qt application object yet, creates one.
    explicit Application(const QString& title = QString());
    // Frees everything still owned, newest first, then the Qt application
    // object if this one created it.
    ~Application() override;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The module's application object, or nullptr before start-up / after exit.
    static Application* Instance();

    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    bool CreatedQtApplication() const { return ownedQtApp_ != nullptr; }

    // The application-wide exception event; empty means the default error box.
    ExceptionEvent OnException;
    // What the dispatch point calls for an exception of the module's base.
    // Never throws: a handler that fails itself gets the default error box.
    void HandleException(QObject* sender, const korva::Exception& e) noexcept;

    void ProcessMessages();

    // Hidden window that stands for the module's main window; created on the
    // first call and kept until the application object goes.
    QWidget* MainWindowHandle();

    // Ownership list. Owned objects are freed newest first when the
    // application object goes, unless freed earlier by Free or by Qt.
    template <class T>
    T* Own(std::unique_ptr<T> object);
    void OwnQObject(QObject* object);
    // Frees one owned object now (does nothing for nullptr or an object not owned).
    void Free(const void* object);
    // Takes an object off the list without freeing it.
    void Disown(const void* object);
    bool Owns(const void* object) const;
    // Live owned objects, oldest first.
    std::vector<const void*> OwnedObjects() const;

    // Creates a window of class T with the given owner (a widget, this
    // application object, or nullptr for none) and runs its creation event
    // (Form::AfterConstruction). The constructor is called as T(owner, args...);
    // Form's constructor puts the window on the owner's list.
    template <class T, class... Args>
    T* CreateForm(QObject* owner, Args&&... args);

    ModalResult ShowModal(Form* form);
    void Show(Form* form);

private:
    struct Entry {
        const void* key = nullptr;
        QPointer<QObject> qobject; // set for QObjects: Qt may free them first
        bool isQObject = false;
        std::function<void()> deleter;
    };
    void addEntry(Entry entry);
    static void afterConstruction(Form* form);

    static Application* instance_;
    QString title_;
    std::unique_ptr<QApplication> ownedQtApp_;
    std::vector<Entry> owned_;
    QPointer<QWidget> mainWindow_;
};

template <class T>
T* Application::Own(std::unique_ptr<T> object)
{
    T* raw = object.get();
    if (!raw)
        return nullptr;
    if constexpr (std::is_base_of_v<QObject, T>) {
        OwnQObject(object.release());
    } else {
        Entry e;
        e.key = raw;
        e.deleter = [p = object.release()] { delete p; };
        addEntry(std::move(e));
    }
    return raw;
}

template <class T, class... Args>
T* Application::CreateForm(QObject* owner, Args&&... args)
{
    static_assert(std::is_base_of_v<Form, T>, "CreateForm makes windows");
    T* form = new T(owner, std::forward<Args>(args)...);
    afterConstruction(form);
    return form;
}

} // namespace korva::ui
