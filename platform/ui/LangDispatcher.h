#pragma once
// The translation dispatcher: the module's active language, numbered from 1
// (1 Portuguese, 2 Spanish, 3 English). Every LangTranslator bound to it
// switches its window's texts when the language changes. It also holds the
// captions of the standard message boxes per language.
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace korva::ui {

enum class MsgCaption {
    Warning, Error, Information, Confirm,
    Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help,
    Count_
};

class LangDispatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int LanguageCount = 3;

    explicit LangDispatcher(QObject* parent = nullptr);
    ~LangDispatcher() override;

    // The dispatcher whose language the message boxes follow: the one made main
    // with MakeMain, else the first one created that still lives; nullptr when
    // there is none (the boxes then use language 1).
    static LangDispatcher* Main();
    void MakeMain();

    int ActiveLanguage() const { return active_; }
    // A number outside 1..3 names no language: it falls back to 1 (Portuguese),
    // the module's default, as an absent language parameter does.
    void SetActiveLanguage(int language);
    // "Portuguese", "Spanish", "English"; empty outside 1..3.
    static QString LanguageName(int language);

    // Caption of a message box part in the active (or a given) language.
    QString Caption(MsgCaption which) const;
    QString Caption(MsgCaption which, int language) const;
    void SetCaption(MsgCaption which, int language, const QString& text);

signals:
    void languageChanged(int language);

private:
    int active_ = 1;
    std::array<std::array<QString, static_cast<int>(MsgCaption::Count_)>, LanguageCount> captions_;
};

// The message-box caption in the main dispatcher's language (language 1 without one).
QString MessageCaption(MsgCaption which);

} // namespace korva::ui
