#include "platform/ui/Form.h"

#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/PopupMenu.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

#include <vector>

namespace korva::ui {

namespace {

// The suite's windows are laid out for their 8-point "MS Sans Serif": with
// the desktop's larger font their captions no longer fit their controls.
// Linux has no such font; Arial's metrics (Liberation Sans) come closest,
// where fontconfig alone would pick a wider face.
QFont windowFont()
{
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        return true;
    }();
    (void)substituted;
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    return f;
}

} // namespace

Form::Form(QObject* owner) : QDialog(qobject_cast<QWidget*>(owner))
{
    KeyRouter::Ensure();
    setFont(windowFont());
    setSizeGripEnabled(false);
    setModal(false);
    if (owner && !owner->isWidgetType()) {
        if (auto* app = qobject_cast<Application*>(owner)) {
            app->OwnQObject(this);
        } else {
            // Any other owner: the window goes when it goes.
            connect(owner, &QObject::destroyed, this, [this] {
                BeforeDestruction();
                delete this;
            });
        }
    }
    SetBorderStyle(BorderStyle::Sizeable);
}

Form::~Form()
{
    // Normally already run before deletion began (Release, the owner's list);
    // here only what the base class holds is left for a handler to see.
    BeforeDestruction();
    if (popupMenu_)
        popupMenu_->DetachFrom(this);
}

void Form::AfterConstruction()
{
    if (created_)
        return;
    created_ = true;
    if (OnCreate) {
        NotifyEvent h = OnCreate;
        Dispatch(this, [&] { h(this); });
    }
}

void Form::BeforeDestruction()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (modalLoop_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        modalLoop_->exit();
    }
    if (OnDestroy) {
        NotifyEvent h = OnDestroy;
        Dispatch(this, [&] { h(this); });
    }
    // Windows owned by this one go with it; they are still whole now, later
    // (in ~QWidget) they would not be.
    for (Form* child : findChildren<Form*>(Qt::FindDirectChildrenOnly))
        child->BeforeDestruction();
}

void Form::SetClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    resize(width, height);
    applySizeConstraints();
}

void Form::SetBorderStyle(BorderStyle style)
{
    borderStyle_ = style;
    Qt::WindowFlags f = Qt::Dialog;
    if (style == BorderStyle::None) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (minimizeBox_)
            f |= Qt::WindowMinimizeButtonHint;
        if (maximizeBox_ && style == BorderStyle::Sizeable)
            f |= Qt::WindowMaximizeButtonHint;
        if (style == BorderStyle::Single)
            f |= Qt::MSWindowsFixedSizeDialogHint;
    }
    const bool wasVisible = isVisible();
    setWindowFlags(f);
    applySizeConstraints();
    if (wasVisible)
        show();
}

void Form::SetBorderIcons(bool minimize, bool maximize)
{
    minimizeBox_ = minimize;
    maximizeBox_ = maximize;
    SetBorderStyle(borderStyle_);
}

void Form::applySizeConstraints()
{
    if (borderStyle_ == BorderStyle::Sizeable || clientWidth_ <= 0 || clientHeight_ <= 0) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (clientWidth_ > 0 && clientHeight_ > 0)
            resize(clientWidth_, clientHeight_);
    } else {
        setFixedSize(clientWidth_, clientHeight_);
    }
}

void Form::centreOnScreen()
{
    QScreen* s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect avail = s->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
    centred_ = true;
}

void Form::Show()
{
    if (position_ == FormPosition::ScreenCenter && !centred_)
        centreOnScreen();
    show();
    raise();
    // Without a window manager nothing activates a new window by itself.
    activateWindow();
}

ModalResult Form::ShowModal()
{
    if (modalLoop_ || isVisible())
        throw korva::EInvalidOperation("Cannot make a visible window modal");
    QPointer<Form> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    Show();
    CloseAction action = CloseAction::Hide;
    for (;;) {
        if (self && modalResult_ == mrNone)
            loop.exec(QEventLoop::DialogExec);
        if (!self)
            return mrCancel; // freed while it was shown
        if (destroyed_)
            break;
        action = askClose();
        if (action != CloseAction::None)
            break;
        modalResult_ = mrNone; // OnClose kept it open
    }
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    const ModalResult result = modalResult_;
    if (action == CloseAction::Free)
        Release();
    return result;
}

void Form::SetModalResult(ModalResult result)
{
    modalResult_ = result;
    if (result != mrNone && modalLoop_)
        modalLoop_->exit();
}

CloseAction Form::askClose()
{
    CloseAction action = CloseAction::Hide;
    if (OnClose) {
        CloseEvent h = OnClose;
        if (!Dispatch(this, [&] { h(this, action); }))
            return CloseAction::None;
    }
    return action;
}

bool Form::runClose()
{
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return true;
    }
    const CloseAction action = askClose();
    switch (action) {
    case CloseAction::None: return false;
    case CloseAction::Hide: hide(); break;
    case CloseAction::Minimize: showMinimized(); return true;
    case CloseAction::Free:
        hide();
        Release();
        break;
    }
    return true;
}

void Form::Close()
{
    runClose();
}

void Form::Release()
{
    deleteLater();
}

void Form::done(int r)
{
    if (modalLoop_)
        SetModalResult(r == QDialog::Accepted ? mrOk : mrCancel);
    else
        QDialog::done(r);
}

QWidget* Form::ActiveControl() const
{
    QWidget* f = focusWidget();
    return f == this ? nullptr : f;
}

void Form::SetActiveControl(QWidget* control)
{
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* f = focusWidget();
    if (f && f != this)
        setFocus(Qt::OtherFocusReason);
}

void Form::SelectNext(bool forward)
{
    std::vector<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
            stops.push_back(w);
    }
    if (stops.empty())
        return;
    QWidget* current = ActiveControl();
    std::size_t index = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == current)
            index = i;
    QWidget* next = nullptr;
    if (index == stops.size())
        next = forward ? stops.front() : stops.back();
    else if (forward)
        next = stops[(index + 1) % stops.size()];
    else
        next = stops[(index + stops.size() - 1) % stops.size()];
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void Form::SetPopupMenu(PopupMenu* menu)
{
    if (popupMenu_ == menu)
        return;
    if (popupMenu_)
        popupMenu_->DetachFrom(this);
    popupMenu_ = menu;
    if (menu)
        menu->AttachTo(this);
}

bool Form::event(QEvent* e)
{
    if (e->type() == QEvent::DeferredDelete)
        BeforeDestruction();
    return QDialog::event(e);
}

void Form::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && OnShow) {
        NotifyEvent h = OnShow;
        Dispatch(this, [&] { h(this); });
    }
}

void Form::closeEvent(QCloseEvent* e)
{
    if (modalLoop_) {
        // The loop's end hides the window once OnClose agreed.
        SetModalResult(mrCancel);
        e->ignore();
        return;
    }
    if (runClose())
        e->accept();
    else
        e->ignore();
}

void Form::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

} // namespace korva::ui
