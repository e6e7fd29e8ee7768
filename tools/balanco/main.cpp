// balanco: the financial balance sheet without windows, for scripts and
// scheduled jobs. Same queries, same keyed list, same bindings as the window.
#include "data/RotinasBanco.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"
#include "platform/ui/RegionalSettings.h"
#include "reports/balanco/BalancoComparacao.h"
#include "reports/balanco/BalancoDetalhe.h"
#include "reports/balanco/BalancoLayout.h"
#include "reports/balanco/BalancoQueries.h"
#include "tools/balanco/BalancoOptions.h"
#include "tools/balanco/BalancoPdf.h"
#include "tools/balanco/BalancoRun.h"
#include "tools/balanco/SignalCancel.h"
#include "server/DriverRegistration.h"
#include "tools/balanco/TsvWriter.h"
#include "reports/balanco/BalancoXlsx.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ShownLocation.h"

#include <QGuiApplication>

#include <cstdlib>
#include <sstream>
#include <memory>
#include <iostream>
#include <sys/stat.h>

using namespace korva;

int main(int argc, char** argv)
{
    // Before any thread exists, so that every thread leaves the signals to it.
    tools::SignalCancel signalWatch;
    server::RegisterServerDrivers();
    tools::BalancoOptions opt;
    bool postgres = false;
    try {
        opt = tools::ParseBalancoOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (opt.ajuda) {
            std::cout << tools::BalancoUsage();
            return 0;
        }
        // A PostgreSQL database takes its user from the URI (or --user) and the
        // password from libpq's password file, when not given.
        postgres = server::IsPostgresLocation(opt.db);
        struct stat st {};
        if (!postgres && (stat(opt.db.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            throw tools::OptionError("--db: \"" + ShownLocation(opt.db) + "\" não é uma pasta de banco de dados");
        // Without --user, the demo user that `korva-server init` wrote down for
        // this database; on PostgreSQL, else the location's own user.
        if (opt.user.empty() && !server::DemoCredentials(opt.db, opt.user, opt.password) && !postgres)
            throw tools::OptionError("--user: obrigatório (a pasta não guarda o usuário de demonstração)");
    } catch (const tools::OptionError& e) {
        std::cerr << "balanco: " << e.what() << "\n" << tools::BalancoUsage();
        return 2;
    }

    // The printed report measures and draws text with Qt's fonts; a script has
    // no screen, so the offscreen platform serves unless the caller chose one.
    std::unique_ptr<QGuiApplication> app;
    int qtArgc = 1;
    if (opt.formato == "pdf") {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
        // Printed amounts take the separators of the user's regional settings, as
        // the window's do; the TSV output keeps its full stop.
        ui::ApplyRegionalSettings(QLocale::system());
    }

    try {
        db::Database database("Data_Base");
        database.Params().Add("SERVER NAME=" + opt.db);
        database.Params().Add("USER NAME=" + opt.user);
        database.Params().Add("PASSWORD=" + opt.password);
        // The suite's programs read numbers and dates with these settings.
        const std::string papel = tools::ComandoHabilitaPapel(server::DemoRolePassword(opt.db), postgres);
        database.AfterConnect = [&papel](db::Database&) {
            db::Query q("Data_Base");
            if (!papel.empty()) {
                q.SetSQL({papel});
                q.ExecSQL();
            }
            q.SetSQL({"BEGIN KORVA.SET_NLS_PARAMETERS; END;"});
            q.ExecSQL();
        };

        signalWatch.Watch(&database);
        struct Unwatch {
            tools::SignalCancel& s;
            ~Unwatch() { s.Watch(nullptr); }
        } unwatch{signalWatch};

        const bool pdf = opt.formato == "pdf";
        const bool xlsx = opt.formato == "xlsx";
        const bool comparacao = opt.compararCom.has_value();
        if (pdf)
            tools::ChecaDestinoPdf(opt);
        balanco::TBalancoQueries queries;
        std::unique_ptr<balanco::TBalancoLayout> layout;
        std::unique_ptr<balanco::TBalancoComparacaoLayout> layoutComparacao;
        if (pdf && comparacao)
            layoutComparacao = std::make_unique<balanco::TBalancoComparacaoLayout>();
        else if (pdf)
            layout = std::make_unique<balanco::TBalancoLayout>(queries);
        // The header's lookups are read in the same moment as the figures.
        balanco::BalancoCabecalho cabecalho;
        std::string usuario;
        balanco::TBalancoQueries anterior;
        db::Query detalhe("Data_Base");
        tools::AbreBalanco(opt, queries, [&](const balanco::BalancoParametros& p) {
            if (pdf || xlsx)
                cabecalho = tools::CabecalhoBalanco(opt, *p.codigoEmpresa);
            if (layout)
                layout->ReadHeader();
            if (layoutComparacao)
                layoutComparacao->ReadHeader();
            if (xlsx)
                usuario = data::UsuarioBanco();
            // The rows behind a figure, in the moment of the figures.
            if (!opt.detalhe.empty()) {
                detalhe.SetUniDirectional(false);
                balanco::AbreDetalhe(detalhe, tools::TipoDeDetalhe(opt.detalhe), p, opt.conta);
                detalhe.RecordCount();
            }
        }, comparacao ? &anterior : nullptr);

        std::vector<balanco::LinhaComparada> linhas;
        if (comparacao)
            linhas = balanco::ComparaBalancos(balanco::LinhasDoBalanco(queries), balanco::LinhasDoBalanco(anterior));
        const auto checkpoint = [&database] { database.CheckCancel(); };

        if (pdf) {
            report::Report& relatorio = layout ? layout->ppReport : layoutComparacao->ppReport;
            relatorio.OnPageStart = [&database](int) { database.CheckCancel(); };
            if (layout)
                tools::GravaBalancoPdf(*layout, cabecalho, opt);
            else
                tools::GravaComparacaoPdf(*layoutComparacao, linhas, cabecalho, opt);
            return 0;
        }

        if (xlsx) {
            if (!opt.detalhe.empty())
                balanco::GravaDetalheXlsx(detalhe, tools::TipoDeDetalhe(opt.detalhe), opt.conta, opt.saida, cabecalho,
                                          usuario, checkpoint);
            else if (comparacao)
                balanco::GravaComparacaoXlsx(linhas, opt.saida, cabecalho, QString::fromStdString(DateToStr(*opt.compararCom)),
                                             usuario, checkpoint);
            else
                balanco::GravaBalancoXlsx(queries, opt.saida, cabecalho, usuario, checkpoint);
            return 0;
        }

        // The file is replaced only by a complete result.
        std::unique_ptr<AtomicFile> file;
        if (!opt.saida.empty())
            file = std::make_unique<AtomicFile>(opt.saida);
        std::ostringstream text;
        std::ostream& out = file ? text : std::cout;
        if (!opt.detalhe.empty()) {
            tools::WriteTsvDetalhe(out, detalhe, opt.detalhe == "bancos");
        } else if (comparacao) {
            tools::WriteTsvComparacao(out, linhas);
        } else {
            tools::WriteTsvSection(out, "Qr_Relatorio", queries.Qr_Relatorio);
            tools::WriteTsvSection(out, "Qr_Estoque", queries.Qr_Estoque);
            tools::WriteTsvSection(out, "Qr_Passivo", queries.Qr_Passivo);
        }
        if (file) {
            file->Write(text.str());
            database.CheckCancel();
            file->Commit();
        } else {
            out.flush();
            if (!out)
                throw Exception("Falha ao gravar o resultado");
        }
    } catch (const std::exception& e) {
        // Interrupted by a signal: the target is as it was, the temporary
        // file gone with the unwinding; the shell's code for it.
        if (signalWatch.Received()) {
            std::cerr << "balanco: operação cancelada por sinal; nenhum arquivo foi alterado\n";
            return 130;
        }
        std::cerr << "balanco: " << WithoutPassword(e.what(), opt.db) << "\n";
        return 1;
    }
    return 0;
}
