/*
 * Keeps the module's life between load and unload: builds the application object and the shared
 * dialogs and data module, ties them to the host's database session, opens the report window and
 * releases the shared objects again. StartUp runs while the library loads, so a failure there is
 * only stored, and SyncWithHost and OpenBalancoWindow throw it once the host calls in. The host
 * syncs first, then opens the window, and calls LibExit before unloading. The application object
 * outlives LibExit.
 */
#include "module/ModuleLifecycle.h"

#include "data/DataModuleLibrary.h"
#include "data/RotinasBanco.h"
#include "framework/errors/TF_Erro.h"
#include "framework/print/PrintDialogRoute.h"
#include "framework/search/TF_PesquisaGlobal.h"
#include "framework/search/TF_PesquisaGlobal2.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "framework/search/TF_PesquisaGlobal5Report.h"
#include "reports/balanco/TF_RBalancoPatrimonialFinanceiro.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace korva::module {

namespace {

// Empty as long as StartUp has not failed; the entry points test it before they touch the shared
// objects.
std::string startUpError;
ui::Application* application = nullptr;

} // namespace

const std::string& StartUpError() { return startUpError; }

void StartUp()
{
    try {
        // Without any display (a scheduled job, a headless host) Qt could not
        // start a window system; the module's windows then draw offscreen.
        if (!QApplication::instance() && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
            !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        application = new ui::Application(QStringLiteral("Balanço Patrimonial (Financeiro)"));
        print::RoutePrintDialogThroughServices();
        // The shared objects in their fixed order, each owned by the application object.
        search::F_PesquisaGlobal = application->CreateForm<search::TF_PesquisaGlobal>(application);
        search::F_PesquisaGlobal2 = application->CreateForm<search::TF_PesquisaGlobal2>(application);
        search::F_PesquisaGlobal5 = application->CreateForm<search::TF_PesquisaGlobal5>(application);
        search::F_PesquisaGlobal5Report = application->CreateForm<search::TF_PesquisaGlobal5Report>(application);
        errors::F_Erro = application->CreateForm<errors::TF_Erro>(application);
        // Built without a parent, then handed to the application object, so LibExit can free it
        // through the same call as the forms.
        data::DataModule_Library = new data::TDataModule_Library(nullptr);
        application->OwnQObject(data::DataModule_Library);
        Settings().shortDateFormat = "dd/mm/yyyy";
    } catch (const std::exception& e) {
        startUpError = e.what();
        std::cerr << "Balanço Patrimonial (Financeiro): " << startUpError << std::endl;
    }
}

void LibExit()
{
    // Takes the pointer by reference and clears the shared variable before freeing, so code that
    // runs during the destruction already finds null. A second LibExit finds null everywhere and
    // frees nothing.
    auto release = [](auto*& variable) {
        auto* object = variable;
        variable = nullptr;
        if (object && application)
            application->Free(object);
    };
    release(search::F_PesquisaGlobal);
    release(search::F_PesquisaGlobal2);
    release(search::F_PesquisaGlobal5);
    release(search::F_PesquisaGlobal5Report);
    release(errors::F_Erro);
    release(data::DataModule_Library);
    data::ControlTexts::Instance().SetActive(false);
}

void SyncWithHost(std::uintptr_t handle)
{
    if (!startUpError.empty())
        throw Exception(startUpError);
    application->MainWindowHandle();
    // After LibExit a window the host left open still reports its errors,
    // in the default box: the error dialog went with the shared objects.
    application->OnException = [](QObject* sender, const Exception& e) {
        if (errors::F_Erro)
            errors::F_Erro->Translate(sender, e);
        else
            ui::ShowDefaultError(e.Message());
    };
    db::Database& database = data::DataModule_Library->Database1;
    // A repeated sync starts over: whatever an earlier one left open is closed before the new
    // handle goes in.
    database.CloseDataSets();
    database.Close();
    // Attached twice: first only to read the parameters out of the host's session, then again once
    // they are set on the detached database.
    database.AttachHandle(handle);
    std::string parametros;
    data::LeParametrosSessao(parametros);
    database.DetachHandle();
    database.Params().SetText(parametros);
    database.AttachHandle(handle);
    // A LANGUAGE of "2" selects language 2; text that is no integer selects 1.
    const auto idioma = TryStrToInt(database.Params().Value("LANGUAGE"));
    data::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(idioma ? *idioma : 1);
}

void OpenBalancoWindow(bool modal)
{
    if (!startUpError.empty())
        throw Exception(startUpError);
    balanco::AbreBalancoPatrimonialFinanceiro(modal);
}

std::string SharedObjectsAlive()
{
    std::string names;
    auto add = [&names](const void* p, const char* name) {
        // The comma goes in only when a name is already there: with just the last two objects
        // alive the result is "F_Erro,DataModule_Library", and after LibExit it is empty.
        if (p) names += (names.empty() ? "" : ",") + std::string(name);
    };
    add(search::F_PesquisaGlobal, "F_PesquisaGlobal");
    add(search::F_PesquisaGlobal2, "F_PesquisaGlobal2");
    add(search::F_PesquisaGlobal5, "F_PesquisaGlobal5");
    add(search::F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report");
    add(errors::F_Erro, "F_Erro");
    add(data::DataModule_Library, "DataModule_Library");
    return names;
}

} // namespace korva::module
