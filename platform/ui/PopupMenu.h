#pragma once
// A context menu attached to one or more controls or windows. Its entries'
// shortcuts act while the focus is in a control the menu is attached to or in a
// control inside one; the nearest such control with an enabled entry for the
// key wins, and a key taken by an entry goes no further. A disabled or hidden
// entry does not act and does not take the key.
#include "platform/ui/MenuItem.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace korva::ui {

class PopupMenu : public QObject {
    Q_OBJECT
public:
    explicit PopupMenu(QObject* parent = nullptr);
    ~PopupMenu() override;

    // The menu owns its entries.
    MenuItem* AddItem(const QString& caption, const QKeySequence& shortCut = QKeySequence(),
                      NotifyEvent onClick = nullptr);
    const std::vector<MenuItem*>& Items() const { return items_; }

    // Shows the menu on the widget's right click.
    void AttachTo(QWidget* widget);
    void DetachFrom(QWidget* widget);
    bool IsAttachedTo(const QWidget* widget) const;

    // The first enabled, visible entry with the key as shortcut, or nullptr.
    MenuItem* FindShortCut(int key, Qt::KeyboardModifiers modifiers) const;

    // The menu attached to exactly this widget, or nullptr.
    static PopupMenu* MenuOf(const QWidget* widget);
    // Looks for a menu entry for the key from the widget outward to its window;
    // runs the nearest one. True when an entry took the key.
    static bool HandleShortCut(QWidget* focus, int key, Qt::KeyboardModifiers modifiers);

    // Shows the menu at a global position (blocks until the menu closes).
    void Popup(const QPoint& globalPos);

private:
    std::vector<MenuItem*> items_;
    std::vector<QPointer<QWidget>> attached_;
};

} // namespace korva::ui
