#include "platform/ui/QtTranslations.h"

#include "platform/ui/LangDispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korva::ui {

QtTranslations::QtTranslations(LangDispatcher& dispatcher, QObject* parent)
    : QObject(parent), translator_(std::make_unique<QTranslator>())
{
    connect(&dispatcher, &LangDispatcher::languageChanged, this, &QtTranslations::apply);
    apply(dispatcher.ActiveLanguage());
}

QtTranslations::~QtTranslations()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator_.get());
}

QString QtTranslations::CatalogueName(int language)
{
    switch (language) {
    case 2: return QStringLiteral("qtbase_es");
    case 3: return QString();
    default: return QStringLiteral("qtbase_pt_BR");
    }
}

void QtTranslations::apply(int language)
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator_.get());
    installed_ = false;
    const QString name = CatalogueName(language);
    if (name.isEmpty()) {
        inLanguage_ = true;
        return;
    }
    // A machine without the catalogues shows Qt's English: nothing to stop for.
    inLanguage_ = translator_->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (inLanguage_ && QCoreApplication::instance())
        installed_ = QCoreApplication::installTranslator(translator_.get());
}

} // namespace korva::ui
