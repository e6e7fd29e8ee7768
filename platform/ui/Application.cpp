#include "platform/ui/Application.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/RegionalSettings.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <cassert>

namespace korva::ui {

Application* Application::instance_ = nullptr;

namespace {

// QApplication keeps references to argc and argv for its whole life.
int g_argc = 1;
char g_arg0[] = "korva-module";
char* g_argv[] = {g_arg0, nullptr};

} // namespace

Application::Application(const QString& title) : title_(title)
{
    assert(instance_ == nullptr && "one application object per module");
    if (!QCoreApplication::instance())
        ownedQtApp_ = std::make_unique<QApplication>(g_argc, g_argv);
    ApplyRegionalSettings(QLocale::system());
    KeyRouter::Ensure();
    instance_ = this;
}

Application::~Application()
{
    // Newest first, so a window goes before the shared objects it may use.
    while (!owned_.empty()) {
        Entry e = std::move(owned_.back());
        owned_.pop_back();
        if (e.isQObject) {
            if (QObject* o = e.qobject.data()) {
                if (auto* f = qobject_cast<Form*>(o))
                    f->BeforeDestruction();
                delete o;
            }
        } else if (e.deleter) {
            e.deleter();
        }
    }
    delete mainWindow_.data();
    if (instance_ == this)
        instance_ = nullptr;
    // Pending deferred deletions of our windows go with the application object we made.
    if (ownedQtApp_)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ownedQtApp_.reset();
}

Application* Application::Instance()
{
    return instance_;
}

void Application::HandleException(QObject* sender, const korva::Exception& e) noexcept
{
    if (!OnException) {
        ShowDefaultError(e.Message());
        return;
    }
    try {
        OnException(sender, e);
    } catch (const korva::EAbort&) {
    } catch (const std::exception& inner) {
        ShowDefaultError(inner.what());
    } catch (...) {
        ShowDefaultError(e.Message());
    }
}

void Application::ProcessMessages()
{
    QCoreApplication::processEvents();
}

QWidget* Application::MainWindowHandle()
{
    if (!mainWindow_) {
        mainWindow_ = new QWidget(nullptr, Qt::Window);
        mainWindow_->setObjectName(QStringLiteral("ModuleMainWindow"));
        mainWindow_->setWindowTitle(title_);
    }
    return mainWindow_;
}

void Application::addEntry(Entry entry)
{
    // Objects Qt already freed leave dead entries behind; drop them.
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [](const Entry& e) { return e.isQObject && e.qobject.isNull(); }),
                 owned_.end());
    if (Owns(entry.key))
        return;
    owned_.push_back(std::move(entry));
}

void Application::OwnQObject(QObject* object)
{
    if (!object)
        return;
    Entry e;
    e.key = object;
    e.qobject = object;
    e.isQObject = true;
    addEntry(std::move(e));
}

bool Application::Owns(const void* object) const
{
    if (!object)
        return false;
    return std::any_of(owned_.begin(), owned_.end(), [&](const Entry& e) {
        return e.key == object && (!e.isQObject || !e.qobject.isNull());
    });
}

void Application::Disown(const void* object)
{
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [&](const Entry& e) { return e.key == object; }),
                 owned_.end());
}

void Application::Free(const void* object)
{
    if (!object)
        return;
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const Entry& e) { return e.key == object; });
    if (it == owned_.end())
        return;
    Entry e = std::move(*it);
    owned_.erase(it);
    if (e.isQObject) {
        if (QObject* o = e.qobject.data()) {
            if (auto* f = qobject_cast<Form*>(o))
                f->BeforeDestruction();
            delete o;
        }
    } else if (e.deleter) {
        e.deleter();
    }
}

std::vector<const void*> Application::OwnedObjects() const
{
    std::vector<const void*> out;
    for (const Entry& e : owned_)
        if (!e.isQObject || !e.qobject.isNull())
            out.push_back(e.key);
    return out;
}

void Application::afterConstruction(Form* form)
{
    form->AfterConstruction();
}

ModalResult Application::ShowModal(Form* form)
{
    return form ? form->ShowModal() : mrNone;
}

void Application::Show(Form* form)
{
    if (form)
        form->Show();
}

} // namespace korva::ui
