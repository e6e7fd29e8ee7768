// show_search_dialogs DIALOG: opens one search dialog on the search tests'
// warehouses, on a real screen, and prints what it returned; so the dialogs
// nobody in the module opens can be looked at (scripts/screenshots.sh).
// DIALOG is 5 (the general dialog), 5report (multiple selection), 2 or 1
// (the older ones).
#include "SearchDatabase.h"

#include "framework/search/TF_PesquisaGlobal.h"
#include "framework/search/TF_PesquisaGlobal2.h"
#include "framework/search/TF_PesquisaGlobal5.h"
#include "framework/search/TF_PesquisaGlobal5Report.h"
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"

#include <cstdio>
#include <string>

using namespace korva;
using namespace korva::search;

namespace {

const char* const kWarehouses = "select codigo_almoxarifado \"Código\", nome \"Nome\", codigo_empresa \"Empresa\" "
                                "from korva_mat.almoxarifado order by codigo_almoxarifado";

void Print(const Variant& v)
{
    std::printf("%s\n", v.IsNull() ? "(nulo)" : v.AsString().c_str());
}

int Show(ui::Application& app, const std::string& which)
{
    if (which == "5") {
        auto* d = app.CreateForm<TF_PesquisaGlobal5>(&app);
        Print(d->Open(kWarehouses, 1, 2, 3, pgWordSearch, "Código"));
    } else if (which == "5report") {
        auto* d = app.CreateForm<TF_PesquisaGlobal5Report>(&app);
        d->parametrosPesquisa.Sql = "select 0 SEL, codigo_almoxarifado \"Código\", nome \"Nome\", "
                                    "codigo_empresa \"Empresa\", ativo from korva_mat.almoxarifado "
                                    "order by codigo_almoxarifado";
        d->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto keys = d->Open();
        if (!keys)
            std::printf("(nada)\n");
        else
            for (const std::string& k : *keys)
                std::printf("%s\n", k.c_str());
    } else if (which == "2") {
        auto* d = app.CreateForm<TF_PesquisaGlobal2>(&app);
        Print(d->Open(kWarehouses, 1, 2, 1, pgWordSearch));
    } else if (which == "1") {
        auto* d = app.CreateForm<TF_PesquisaGlobal>(&app);
        d->Query.SetSQL({"select codigo_almoxarifado \"Código\", nome \"Nome\" from korva_mat.almoxarifado "
                         "where upper(nome) like :WordSearch"});
        d->ResultField = 1;
        d->WordSearch = true;
        Print(d->Open());
    } else {
        std::fprintf(stderr, "show_search_dialogs: 5, 5report, 2 or 1\n");
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: show_search_dialogs 5|5report|2|1\n");
        return 2;
    }
    ui::Application app(QStringLiteral("Pesquisa"));
    app.OnException = [](QObject*, const Exception& e) { std::fprintf(stderr, "%s\n", e.Message().c_str()); };
    korva::search::test::SearchDatabase::Get();
    return Show(app, argv[1]);
}
