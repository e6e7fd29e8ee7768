#pragma once
// Qt's own texts (the print and save dialogs, the buttons of Qt's boxes) in
// the language of a translation dispatcher, from the catalogues Debian's Qt
// ships (qt6-translations-l10n): qtbase_pt_BR, qtbase_es; English is Qt's
// own. Installed in the process's Qt application object while this lives.
#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace korva::ui {

class LangDispatcher;

class QtTranslations : public QObject {
    Q_OBJECT
public:
    explicit QtTranslations(LangDispatcher& dispatcher, QObject* parent = nullptr);
    ~QtTranslations() override;

    // The catalogue of a language (1..3), empty for English.
    static QString CatalogueName(int language);
    // Whether Qt's texts are in the active language: its catalogue is
    // installed, or it is English. False when the catalogue is missing.
    bool InLanguage() const { return inLanguage_; }

private:
    void apply(int language);

    std::unique_ptr<QTranslator> translator_;
    bool installed_ = false;
    bool inLanguage_ = false;
};

} // namespace korva::ui
