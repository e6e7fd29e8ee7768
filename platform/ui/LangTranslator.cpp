#include "platform/ui/LangTranslator.h"

#include "platform/ui/MenuItem.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace korva::ui {

LangTranslator::LangTranslator(QObject* parent) : QObject(parent) {}

void LangTranslator::Add(QObject* target, TextKind kind, const QStringList& texts)
{
    if (!target)
        return;
    for (Entry& e : entries_) {
        if (e.key == target && e.kind == kind && !e.target.isNull()) {
            e.texts = texts;
            return;
        }
    }
    entries_.push_back(Entry{target, target, kind, texts});
    if (dispatcher_)
        SetText(target, kind, Text(target, kind, dispatcher_->ActiveLanguage()));
}

void LangTranslator::Remove(const QObject* target, TextKind kind)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.key == target && e.kind == kind; }),
                   entries_.end());
}

void LangTranslator::SetDispatcher(LangDispatcher* dispatcher)
{
    if (connection_)
        disconnect(connection_);
    dispatcher_ = dispatcher;
    if (!dispatcher)
        return;
    connection_ = connect(dispatcher, &LangDispatcher::languageChanged, this, &LangTranslator::Apply);
    Apply(dispatcher->ActiveLanguage());
}

QString LangTranslator::Text(const QObject* target, TextKind kind, int language) const
{
    for (const Entry& e : entries_) {
        if (e.key != target || e.kind != kind || e.target.isNull())
            continue;
        if (e.texts.isEmpty())
            return QString();
        const QString t = e.texts.value(language - 1);
        return t.isEmpty() ? e.texts.constFirst() : t;
    }
    return QString();
}

void LangTranslator::Apply(int language)
{
    for (const Entry& e : entries_)
        if (QObject* t = e.target.data())
            SetText(t, e.kind, Text(t, e.kind, language));
}

void LangTranslator::SetText(QObject* target, TextKind kind, const QString& text)
{
    if (!target)
        return;
    auto* widget = qobject_cast<QWidget*>(target);
    switch (kind) {
    case TextKind::WindowTitle:
        if (widget)
            widget->setWindowTitle(text);
        return;
    case TextKind::Hint:
        if (widget)
            widget->setToolTip(text);
        else if (auto* a = qobject_cast<QAction*>(target))
            a->setToolTip(text);
        return;
    case TextKind::Caption:
        if (auto* b = qobject_cast<QAbstractButton*>(target))
            b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(target))
            l->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(target))
            g->setTitle(text);
        else if (auto* m = qobject_cast<MenuItem*>(target))
            m->SetCaption(text);
        else if (auto* a = qobject_cast<QAction*>(target))
            a->setText(text);
        else if (widget && widget->isWindow())
            widget->setWindowTitle(text); // a window's caption is its title
        return;
    }
}

} // namespace korva::ui
