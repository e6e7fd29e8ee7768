#include "data/DataModuleLibrary.h"

#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"

namespace korva::data {

TDataModule_Library* DataModule_Library = nullptr;

db::ParamList TDataModule_Library::DesignParams(const ModuleSettings& s)
{
    db::ParamList p;
    for (const char* line : {"", "NET PROTOCOL=TNS", "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8", "LANGDRIVER=BLLT1PT0",
                             "SQLQRYMODE=SERVER", "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SCHEMA CACHE TIME=-1", "MAX ROWS=-1",
                             "BATCH COUNT=200", "ENABLE SCHEMA CACHE=FALSE", "SCHEMA CACHE DIR=", "ENABLE BCD=FALSE",
                             "ENABLE INTEGERS=FALSE", "LIST SYNONYMS=NONE", "ROWSET SIZE=20", "BLOBS TO CACHE=6144",
                             "BLOB SIZE=8192"}) {
        p.Add(*line ? std::string(line) : "SERVER NAME=" + s.serverName);
    }
    p.Add("USER NAME=" + s.userName);
    p.Add("PASSWORD=" + s.password);
    p.Add("DEFAULT COMPANY=1");
    return p;
}

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), Database1("Data_Base"), cxLocalizer(ControlTexts::Instance()), settings_(ModuleSettings::Load())
{
    siLangDispatcher_Main.MakeMain();
    Database1.DriverName = "ORACLE";
    Database1.LoginPrompt = false;
    Database1.KeepConnection = true;
    Database1.Params() = DesignParams(settings_);
    Database1.AfterConnect = [this](db::Database& d) { Database1AfterConnect(d); };
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    cxLocalizer.SetActive(false);
}

void TDataModule_Library::DataModuleCreate(QObject*)
{
    const std::string path = InstallationFile("traducaodevexpress.ini");
    if (!cxLocalizer.LoadFromFile(path))
        return;
    cxLocalizer.SelectLanguage(1);
    cxLocalizer.SetActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database& database)
{
    db::Query q("Data_Base");
    q.SetSQL({"SET ROLE KORVA_USER IDENTIFIED BY " + settings_.rolePassword});
    q.ExecSQL();
    q.SetSQL({"BEGIN KORVA.SET_NLS_PARAMETERS; END;"});
    q.ExecSQL();
    const auto empresa = TryStrToFloat(database.Params().Value("DEFAULT COMPANY"));
    q.SetSQL({"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"});
    q.ParamByName("empresa").SetAsFloat(empresa ? *empresa : 1.0);
    q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q("Data_Base");
    q.SetSQL({"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"});
    q.ParamByName("empresa").SetAsFloat(codigo_empresa);
    q.ExecSQL();
}

} // namespace korva::data
