#include "platform/ui/PopupMenu.h"

#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace korva::ui {

namespace {

// Live menus, oldest first.
std::vector<PopupMenu*>& liveMenus()
{
    static std::vector<PopupMenu*> v;
    return v;
}

} // namespace

PopupMenu::PopupMenu(QObject* parent) : QObject(parent)
{
    liveMenus().push_back(this);
}

PopupMenu::~PopupMenu()
{
    std::erase(liveMenus(), this);
}

MenuItem* PopupMenu::AddItem(const QString& caption, const QKeySequence& shortCut, NotifyEvent onClick)
{
    auto* item = new MenuItem(caption, this);
    item->SetShortCut(shortCut);
    item->OnClick = std::move(onClick);
    items_.push_back(item);
    return item;
}

void PopupMenu::AttachTo(QWidget* widget)
{
    if (!widget || IsAttachedTo(widget))
        return;
    attached_.emplace_back(widget);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& pos) {
        if (IsAttachedTo(widget))
            Popup(widget->mapToGlobal(pos));
    });
}

void PopupMenu::DetachFrom(QWidget* widget)
{
    if (!widget)
        return;
    std::erase_if(attached_, [&](const QPointer<QWidget>& w) { return w.isNull() || w == widget; });
    disconnect(widget, &QWidget::customContextMenuRequested, this, nullptr);
    widget->setContextMenuPolicy(Qt::DefaultContextMenu);
}

bool PopupMenu::IsAttachedTo(const QWidget* widget) const
{
    return widget && std::any_of(attached_.begin(), attached_.end(),
                                 [&](const QPointer<QWidget>& w) { return w.data() == widget; });
}

MenuItem* PopupMenu::FindShortCut(int key, Qt::KeyboardModifiers modifiers) const
{
    for (MenuItem* item : items_)
        if (item->Enabled() && item->Visible() && item->MatchesKey(key, modifiers))
            return item;
    return nullptr;
}

PopupMenu* PopupMenu::MenuOf(const QWidget* widget)
{
    const auto& menus = liveMenus();
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if ((*it)->IsAttachedTo(widget))
            return *it;
    return nullptr;
}

bool PopupMenu::HandleShortCut(QWidget* focus, int key, Qt::KeyboardModifiers modifiers)
{
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const auto& menus = liveMenus();
        for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
            if (!(*it)->IsAttachedTo(w))
                continue;
            if (MenuItem* item = (*it)->FindShortCut(key, modifiers)) {
                // The key is taken even when the entry's handler stops short.
                item->Click();
                return true;
            }
        }
    }
    return false;
}

void PopupMenu::Popup(const QPoint& globalPos)
{
    QMenu menu;
    std::vector<std::pair<QAction*, QPointer<MenuItem>>> actions;
    for (MenuItem* item : items_) {
        if (!item->Visible())
            continue;
        QAction* a = menu.addAction(item->Caption());
        a->setShortcut(item->ShortCut());
        // Shown for the user to read; the key itself is handled by HandleShortCut.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(item->Enabled());
        actions.emplace_back(a, item);
    }
    QAction* chosen = menu.exec(globalPos);
    for (auto& [action, item] : actions)
        if (action == chosen && item)
            item->Click();
}

} // namespace korva::ui
