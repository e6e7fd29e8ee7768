#pragma once
// The module's shared non-visual objects: the connection every query names,
// the language dispatcher the windows' translations follow, the controls'
// translated texts and the grid styles of the suite.
#include "data/ControlTexts.h"
#include "data/ModuleSettings.h"
#include "data/StyleRepository.h"
#include "platform/db/Database.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/QtTranslations.h"

#include <QObject>

namespace korva::data {

// Pictures of the suite's other windows; this module draws none of them.
struct ImageList {
    int width = 0;
    int height = 0;
    int count = 0;
    bool transparent = true;
};

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    ui::LangDispatcher siLangDispatcher_Main;
    // Qt's own dialogs (print, save) speak the module's language too.
    ui::QtTranslations QtTexts{siLangDispatcher_Main};
    db::Database Database1;
    ImageList imageListVeiculos{256, 150, 30, true};
    ImageList ImageListCheckListVeiculos{256, 150, 30, true};
    ImageList ImageListPneus{48, 70, 2, true};
    ControlTexts& cxLocalizer;
    StyleRepository Main_StyleRepository;

    void DataModuleCreate(QObject* sender);
    void Database1AfterConnect(db::Database& database);
    void SetEmpresa(double codigo_empresa);

    // The parameter list the connection starts with, from the installation's settings.
    static db::ParamList DesignParams(const ModuleSettings& settings);

private:
    ModuleSettings settings_;
};

// The module-wide variable of the data module.
extern TDataModule_Library* DataModule_Library;

} // namespace korva::data
