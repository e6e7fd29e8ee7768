#pragma once
// A window's translation component: a table of (object, kind of text) -> the
// text in each language, applied when bound to a dispatcher and again on every
// switch of its language.
#include "platform/ui/LangDispatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

namespace korva::ui {

enum class TextKind { Caption, Hint, WindowTitle };

class LangTranslator : public QObject {
    Q_OBJECT
public:
    explicit LangTranslator(QObject* parent = nullptr);

    // Texts in language order (Portuguese, Spanish, English). A missing or empty
    // text falls back to the first language's.
    void Add(QObject* target, TextKind kind, const QStringList& texts);
    // Takes an entry off the table: the object keeps whatever text it has.
    void Remove(const QObject* target, TextKind kind);
    // Binds (or unbinds with nullptr) and applies the dispatcher's language now.
    void SetDispatcher(LangDispatcher* dispatcher);
    LangDispatcher* Dispatcher() const { return dispatcher_; }

    // Applies the texts of a language (1..3) to every live object of the table.
    void Apply(int language);
    // The text an entry gets in a language, or a null string when the table has none.
    QString Text(const QObject* target, TextKind kind, int language) const;

    // Sets one kind of text on an object of the layer or of Qt: captions of
    // buttons, labels, check boxes, menu entries and windows' titles, hints as tool tips.
    static void SetText(QObject* target, TextKind kind, const QString& text);

private:
    struct Entry {
        QPointer<QObject> target;
        const QObject* key = nullptr;
        TextKind kind = TextKind::Caption;
        QStringList texts;
    };
    std::vector<Entry> entries_;
    QPointer<LangDispatcher> dispatcher_;
    QMetaObject::Connection connection_;
};

} // namespace korva::ui
