#pragma once
// One entry of a PopupMenu.
#include "platform/ui/Events.h"

#include <QKeySequence>
#include <QObject>

namespace korva::ui {

class MenuItem : public QObject {
    Q_OBJECT
public:
    explicit MenuItem(const QString& caption = QString(), QObject* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }
    QKeySequence ShortCut() const { return shortCut_; }
    void SetShortCut(const QKeySequence& shortCut) { shortCut_ = shortCut; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }

    NotifyEvent OnClick;
    // Runs OnClick through the dispatch point; false when the handler failed
    // or aborted.
    bool Click();

    // Whether the key (Qt key code and modifiers) is this entry's shortcut;
    // Enter on the keypad counts as Return.
    bool MatchesKey(int key, Qt::KeyboardModifiers modifiers) const;

private:
    QString caption_;
    QKeySequence shortCut_;
    bool enabled_ = true;
    bool visible_ = true;
};

} // namespace korva::ui
