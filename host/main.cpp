// korva-host: the demo "suite". It logs in on an embedded database as a user,
// leaves the connection parameters for the module in the session table, loads
// the balance sheet module and hands it the session.
#include "platform/core/Exception.h"
#include "platform/core/PasswordSource.h"
#include "platform/core/ShownLocation.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/RegionalSettings.h"
#include "reports/balanco/BalancoQueries.h"
#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/Session.h"
#include "server/admin/DemoData.h"
#include "server/postgres/PgSession.h"
#include "tools/balanco/BalancoOptions.h"
#include "tools/balanco/BalancoPdf.h"
#include "tools/balanco/BalancoRun.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

struct HostOptions {
    std::string db;
    std::string user;
    std::string password;
    int language = 1;
    bool nonModal = false;
    bool postingError = false;
};

[[noreturn]] void usage(const std::string& error)
{
    std::cerr << "korva-host: " << error << "\n"
              << "uso: korva-host [--db PASTA] [--user U [--password P | --password-file ARQ]] [--language 1|2|3]"
                 " [--non-modal] [--posting-error]\n";
    std::exit(2);
}

HostOptions parse(int argc, char** argv)
{
    HostOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + ": falta o valor");
            return argv[++i];
        };
        if (a == "--db") o.db = value();
        else if (a == "--user") o.user = value();
        else if (a == "--password") o.password = value();
        else if (a == "--password-file") {
            try {
                o.password = korva::ReadPasswordFile(value());
            } catch (const std::runtime_error& e) {
                usage(std::string("--password-file: ") + e.what());
            }
        }
        else if (a == "--language") {
            const std::string v = value();
            if (v != "1" && v != "2" && v != "3") usage("--language: use 1 (português), 2 (español) ou 3 (english)");
            o.language = std::stoi(v);
        }
        else if (a == "--non-modal") o.nonModal = true;
        else if (a == "--posting-error") o.postingError = true;
        else usage(a + ": opção desconhecida");
    }
    if (!o.user.empty() && o.password.empty())
        o.password = korva::PasswordFromEnvironment().value_or("");
    if (o.user.empty() != o.password.empty())
        usage("--user e --password vão juntos (ou --password-file, ou a variável KORVA_PASSWORD)");
    return o;
}

std::string exeDir()
{
    return QCoreApplication::applicationDirPath().toStdString();
}

// In the build tree the module is built beside the host; installed, it is in
// the suite's module folder under the library folder.
bool runsFromBuildTree()
{
    return access((exeDir() + "/libbalanco_financeiro.so").c_str(), F_OK) == 0;
}

std::string modulePath()
{
    return exeDir() + (runsFromBuildTree() ? "" : "/" KORVA_BIN_TO_MODULEDIR) + "/libbalanco_financeiro.so";
}

// Where the host keeps what it makes by itself: the build tree beside it; an
// installed host (whose folder is the system's) the user's data folder for
// the demo database and the current folder for the PDF.
std::string demoDatabaseDir()
{
    if (runsFromBuildTree())
        return exeDir() + "/demo-db";
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::filesystem::path(home) / ".local/share";
    else
        data = std::filesystem::current_path();
    std::filesystem::create_directories(data / "korva");
    return (data / "korva" / "demo-db").string();
}

std::string pdfDir()
{
    return runsFromBuildTree() ? exeDir() : std::filesystem::current_path().string();
}

// Without a screen the host still produces the report: the balance sheet of
// the last twelve months for every warehouse of the session's current
// company, as a PDF (pdfDir).
std::string writeBalancoPdf(korva::db::DriverSession& session)
{
    using namespace korva;
    db::Database database("Data_Base");
    database.AttachHandle(session.Handle());
    tools::BalancoOptions opt;
    const TDateTime hoje = Date();
    const DateParts p = DecodeDateTime(hoje);
    TDateTime inicio;
    // The same day a year back, one day later (29 February falls back to the 28th).
    if (!TryEncodeDate(p.year - 1, p.month, p.day, inicio))
        inicio = EncodeDate(p.year - 1, p.month, p.day - 1);
    opt.de = TDateTime(inicio.value + 1);
    opt.ate = hoje;
    opt.base = hoje;
    db::Query q("Data_Base");
    q.SetSQL({"select codigo_almoxarifado from korva_mat.almoxarifado",
              " where codigo_empresa = korva.pkg_korva.get_empresa order by codigo_almoxarifado"});
    q.Open();
    for (; !q.Eof(); q.Next())
        opt.almoxarifados.push_back(FloatToStr(q.Fields(0).AsFloat()));
    q.Close();
    opt.saida = pdfDir() + "/balanco-patrimonial-" +
                FormatDateTime("yyyy-mm-dd", hoje) + ".pdf";

    balanco::TBalancoQueries queries;
    balanco::TBalancoLayout layout(queries);
    balanco::BalancoCabecalho cabecalho;
    tools::AbreBalanco(opt, queries, [&](const balanco::BalancoParametros& params) {
        cabecalho = tools::CabecalhoBalanco(opt, *params.codigoEmpresa);
        layout.ReadHeader();
    });
    tools::GravaBalancoPdf(layout, cabecalho, opt);
    return opt.saida;
}

// A non-modal report window leaves the host nothing of its own on the screen:
// once the last window goes away (the user closed it, by its button or by
// the title bar), the host is done.
class QuitWhenNoWindowIsLeft : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            // Checked once the hide is over: closing one window may open another.
            QTimer::singleShot(0, qApp, [] {
                const QWidgetList windows = QApplication::topLevelWidgets();
                if (std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }))
                    QCoreApplication::quit();
            });
        return false;
    }
};

// Stands in for the suite's online accounting posting failing inside a
// command of the module: the posting's inconsistencies wait on the session, and
// the session's next bank-balance computation (every balance sheet run makes
// one) fails with the posting's error, once.
void preparePostingError(korva::db::DriverSession& session)
{
    using korva::Variant;
    struct Inconsistency {
        double chave;
        const char* especie;
        const char* documento;
        const char* descricao;
        int diasAtras;
    };
    const Inconsistency rows[] = {
        {1042, "Duplicata", "DP-000318", "Conta contábil do cliente não cadastrada para a empresa.", 2},
        {1043, "Nota Fiscal", "NF-e 12.877",
         "Histórico padrão 118 inativo: o lançamento de receita não pôde ser gerado.\n"
         "\n"
         "Verifique o cadastro de históricos padrão e a regra de contabilização da espécie Nota Fiscal, "
         "que aponta para o histórico inativo desde o último fechamento. Depois de corrigir o cadastro, "
         "contabilize o documento outra vez; os demais documentos do lote já foram lançados e não serão "
         "duplicados.",
         1},
        {1044, "Adiantamento", "AD-2291", "Centro de custo obrigatório para a conta 3.1.02 não informado.", 1},
    };
    const double hoje = korva::Date().value;
    for (const Inconsistency& r : rows)
        session.Execute("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia("
                        ":empresa, :data, :chave, :especie, :documento, :descricao); END;",
                        {{"EMPRESA", Variant(1.0)},
                         {"DATA", Variant(korva::TDateTime(hoje - r.diasAtras))},
                         {"CHAVE", Variant(r.chave)},
                         {"ESPECIE", Variant(r.especie)},
                         {"DOCUMENTO", Variant(r.documento)},
                         {"DESCRICAO", Variant(r.descricao)}});
    const std::string routine = "korva_fin.saldo_anterior";
    const std::string text = "ORA-20999: CTB_ONLINE: Contabilização on-line rejeitada: 3 inconsistências.";
    if (auto* pg = dynamic_cast<korva::server::pg::PgSession*>(&session))
        pg->FailNextCall(routine, text);
    else
        dynamic_cast<korva::server::Session&>(session).State().FailNextCall(routine, text);
}

void addSessionRow(korva::db::DriverSession& session, const std::string& name, const std::string& value, int order)
{
    session.Execute("insert into korva.korva_session (name, c_value, n_value) values (:name, :valor, :ordem)",
                    {{"NAME", korva::Variant(name)}, {"VALOR", korva::Variant(value)}, {"ORDEM", korva::Variant(order)}});
}

} // namespace

int main(int argc, char** argv)
{
    korva::server::RegisterServerDrivers();
    HostOptions opt = parse(argc, argv);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool display = (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) &&
                         !(platform && std::string(platform) == "offscreen");
    if (!display) {
        std::cout << "korva-host: não há tela disponível; em vez da janela, o balanço patrimonial vai para um arquivo PDF.\n";
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // The PDF written without a screen takes the user's separators, as the window does.
    korva::ui::ApplyRegionalSettings(QLocale::system());

    try {
        if (opt.db.empty()) {
            opt.db = demoDatabaseDir();
            if (!korva::server::Server::Exists(opt.db)) {
                std::cout << "Criando o banco de demonstração em " << opt.db << " ...\n";
                korva::server::DemoOptions demo;
                korva::server::InitDemoDatabase(opt.db, demo);
            }
        }
        // A PostgreSQL database (a postgresql:// URI or a connection string)
        // takes the user from the URI or --user and the password from libpq's
        // password file (PGPASSFILE) when none is given.
        const bool postgres = korva::server::IsPostgresLocation(opt.db);
        // Without --user, the demo user that `korva-server init` wrote down
        // for this database (on PostgreSQL, else the location's own user).
        if (opt.user.empty() && !korva::server::DemoCredentials(opt.db, opt.user, opt.password) && !postgres) {
            std::cerr << "korva-host: informe --user e --password (a pasta não guarda o usuário de demonstração)\n";
            return 2;
        }

        std::unique_ptr<korva::db::DriverSession> session;
        if (postgres)
            session = korva::server::pg::PgSession::Login(opt.db, opt.user, opt.password);
        else
            session = korva::server::Session::Login(opt.db, opt.user, opt.password);
        // The suite enables the module's role on the session it hands over, as
        // the module does on one it opens; on PostgreSQL a login reaches no
        // row without it.
        if (const std::string papel = korva::tools::ComandoHabilitaPapel(korva::server::DemoRolePassword(opt.db), postgres);
            !papel.empty())
            session->Execute(papel, {});
        session->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;", {});
        if (opt.postingError) {
            if (!display) {
                std::cerr << "korva-host: --posting-error precisa de uma tela: o erro aparece na janela do balanço\n";
                return 2;
            }
            preparePostingError(*session);
            std::cout << "Erro de contabilização preparado: o primeiro Visualiza ou Imprime do balanço termina nele.\n";
        }
        addSessionRow(*session, "*BDE*SERVER NAME", opt.db, 1);
        addSessionRow(*session, "*BDE*USER NAME", opt.user, 2);
        // On PostgreSQL the session table is a table of the server's: the
        // password stays out of it (a log-in of the module's own takes it
        // from the password file).
        if (!postgres)
            addSessionRow(*session, "*BDE*PASSWORD", opt.password, 3);
        addSessionRow(*session, "*BDE*DEFAULT COMPANY", "1", 4);
        addSessionRow(*session, "*BDE*LANGUAGE", std::to_string(opt.language), 5);

        const std::string libPath = modulePath();
        void* lib = dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::cerr << "korva-host: não foi possível carregar o módulo: " << dlerror() << "\n";
            return 1;
        }
        using DBSyncFn = void (*)(void*, std::uintptr_t, void*);
        using ReportFn = void (*)(void*, unsigned char);
        using ExitFn = void (*)();
        auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
        auto report = reinterpret_cast<ReportFn>(dlsym(lib, "Ex_F_RBalancoPatrimonialFinanceiro"));
        auto libExit = reinterpret_cast<ExitFn>(dlsym(lib, "LibExit"));
        if (!dbSync || !libExit) {
            std::cerr << "korva-host: o módulo não exporta DBSync e LibExit\n";
            dlclose(lib);
            return 1;
        }
        int rc = 0;
        try {
            dbSync(nullptr, session->Handle(), nullptr);
            if (!display) {
                const std::string pdf = writeBalancoPdf(*session); // nothing said of a file before it is written
                std::cout << "Balanço patrimonial gravado em " << pdf << "\n";
            } else if (report) {
                QuitWhenNoWindowIsLeft quitter;
                if (opt.nonModal)
                    app.installEventFilter(&quitter);
                report(nullptr, opt.nonModal ? 0 : 1);
                if (opt.nonModal)
                    rc = app.exec();
                app.removeEventFilter(&quitter);
            } else {
                std::cout << "Módulo sincronizado com a sessão de " << opt.user << " em " << korva::ShownLocation(opt.db) << ".\n";
            }
        } catch (const std::exception& e) {
            std::cerr << "korva-host: " << korva::WithoutPassword(e.what(), opt.db) << "\n";
            rc = 1;
        }
        libExit();
        dlclose(lib);
        return rc;
    } catch (const std::exception& e) {
        std::cerr << "korva-host: " << korva::WithoutPassword(e.what(), opt.db) << "\n";
        return 1;
    }
}
