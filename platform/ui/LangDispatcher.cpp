#include "platform/ui/LangDispatcher.h"

#include <QPointer>

#include <vector>

namespace korva::ui {

namespace {

constexpr int kCaptionCount = static_cast<int>(MsgCaption::Count_);

const char16_t* const kEnglish[kCaptionCount] = {
    u"Warning", u"Error", u"Information", u"Confirm", u"&Yes", u"&No", u"OK", u"Cancel",
    u"&Abort", u"&Retry", u"&Ignore", u"&All", u"N&o to All", u"Yes to &All", u"&Help",
};
const char16_t* const kSpanish[kCaptionCount] = {
    u"Advertencia", u"Error", u"Información", u"Confirmar", u"&Sí", u"&No", u"OK", u"Cancelar",
    u"&Abortar", u"&Reintente", u"&Pasar por alto", u"&Todo", u"N&o a todo", u"Sí &a todo", u"&Ayudar",
};

// Live dispatchers, oldest first; the main one is chosen among them.
std::vector<LangDispatcher*>& liveDispatchers()
{
    static std::vector<LangDispatcher*> v;
    return v;
}
LangDispatcher* g_main = nullptr;

} // namespace

LangDispatcher::LangDispatcher(QObject* parent) : QObject(parent)
{
    for (int c = 0; c < kCaptionCount; ++c) {
        // Portuguese keeps the English captions, as the suite always had.
        captions_[0][c] = QString::fromUtf16(kEnglish[c]);
        captions_[1][c] = QString::fromUtf16(kSpanish[c]);
        captions_[2][c] = QString::fromUtf16(kEnglish[c]);
    }
    liveDispatchers().push_back(this);
}

LangDispatcher::~LangDispatcher()
{
    auto& v = liveDispatchers();
    std::erase(v, this);
    if (g_main == this)
        g_main = nullptr;
}

LangDispatcher* LangDispatcher::Main()
{
    if (g_main)
        return g_main;
    auto& v = liveDispatchers();
    return v.empty() ? nullptr : v.front();
}

void LangDispatcher::MakeMain()
{
    g_main = this;
}

void LangDispatcher::SetActiveLanguage(int language)
{
    if (language < 1 || language > LanguageCount)
        language = 1;
    active_ = language;
    // Every switch re-applies, so a window built after a change of its own
    // texts gets the dispatcher's language back.
    emit languageChanged(active_);
}

QString LangDispatcher::LanguageName(int language)
{
    switch (language) {
    case 1: return QStringLiteral("Portuguese");
    case 2: return QStringLiteral("Spanish");
    case 3: return QStringLiteral("English");
    default: return QString();
    }
}

QString LangDispatcher::Caption(MsgCaption which) const
{
    return Caption(which, active_);
}

QString LangDispatcher::Caption(MsgCaption which, int language) const
{
    const int c = static_cast<int>(which);
    if (c < 0 || c >= kCaptionCount)
        return QString();
    if (language < 1 || language > LanguageCount)
        language = 1;
    return captions_[language - 1][c];
}

void LangDispatcher::SetCaption(MsgCaption which, int language, const QString& text)
{
    const int c = static_cast<int>(which);
    if (c < 0 || c >= kCaptionCount || language < 1 || language > LanguageCount)
        return;
    captions_[language - 1][c] = text;
}

QString MessageCaption(MsgCaption which)
{
    if (LangDispatcher* d = LangDispatcher::Main())
        return d->Caption(which);
    const int c = static_cast<int>(which);
    return (c >= 0 && c < kCaptionCount) ? QString::fromUtf16(kEnglish[c]) : QString();
}

} // namespace korva::ui
