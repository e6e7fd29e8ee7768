// What "balanco --formato pdf" costs on the demo database with every
// warehouse chosen, split into its stages: the queries (opening the three and
// reading all their rows, plus the two company lists of the header), page
// generation, and writing the PDF from the generated pages. The queries are
// the floor: whatever the report adds on top of them is the report's cost.
// The tool's own path (pages streamed straight into the PDF) is timed too.
//
// Run: ./bench_balanco_pdf [scale]   (default 100; the database is created
// once in /tmp/korva-bench-db-<scale> and reused; it is never deleted)
#include "data/RotinasBanco.h"
#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/PageList.h"
#include "platform/report/PdfDevice.h"
#include "reports/balanco/BalancoLayout.h"
#include "server/DemoCredentials.h"
#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/admin/DemoData.h"
#include "tools/balanco/BalancoPdf.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace korva;

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string DemoFolder(const std::string& scaleText)
{
    const std::string folder = "/tmp/korva-bench-db-" + scaleText;
    if (!server::Server::Exists(folder)) {
        std::printf("creating the scale-%s demo database in %s ...\n", scaleText.c_str(), folder.c_str());
        std::fflush(stdout);
        server::DemoOptions o;
        o.scale = std::stod(scaleText);
        const auto t = std::chrono::steady_clock::now();
        server::InitDemoDatabase(folder, o);
        std::printf("  created in %.1f s\n", Seconds(t));
    }
    return folder;
}

// Everything of one run that the stages share.
struct Run {
    tools::BalancoOptions opt;
    double empresa = 0;
    balanco::BalancoParametros params;
};

void FetchAll(db::Query& q)
{
    q.RecordCount();
    q.First();
}

} // namespace

int main(int argc, char** argv)
{
    korva::server::RegisterServerDrivers();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const std::string scaleText = argc > 1 ? argv[1] : "100";

    try {
        const std::string folder = DemoFolder(scaleText);
        std::string user, password;
        if (!server::ReadDemoCredentials(folder, user, password)) {
            std::fprintf(stderr, "no demo credentials in %s\n", folder.c_str());
            return 1;
        }
        db::Database database("Data_Base");
        database.Params().Add("SERVER NAME=" + folder);
        database.Params().Add("USER NAME=" + user);
        database.Params().Add("PASSWORD=" + password);
        database.AfterConnect = [](db::Database&) {
            db::Query q("Data_Base");
            q.SetSQL({"BEGIN KORVA.SET_NLS_PARAMETERS; END;"});
            q.ExecSQL();
        };

        // The tool's options for the last twelve months and every warehouse.
        Run run;
        {
            db::Query q("Data_Base");
            q.SetSQL({"select codigo_almoxarifado from korva_mat.almoxarifado order by codigo_almoxarifado"});
            q.Open();
            for (; !q.Eof(); q.Next())
                run.opt.almoxarifados.push_back(IntToStr(static_cast<std::int64_t>(q.FieldByName("codigo_almoxarifado").AsFloat())));
        }
        const TDateTime today = Date();
        run.opt.de = TDateTime(today.value - 365);
        run.opt.ate = today;
        run.opt.base = today;
        run.opt.formato = "pdf";
        run.empresa = data::EmpresaAtual();
        run.params.codigoEmpresa = run.empresa;
        run.params.dataInicial = run.opt.de;
        run.params.dataFinal = run.opt.ate;
        run.params.dataBase = run.opt.base;
        std::printf("scale %s, company %.0f, %zu warehouses, %s to %s\n", scaleText.c_str(), run.empresa,
                    run.opt.almoxarifados.size(), DateToStr(run.opt.de).c_str(), DateToStr(run.opt.ate).c_str());

        QTemporaryDir dir;
        auto openQueries = [&](balanco::TBalancoQueries& queries, balanco::BalancoCabecalho& header) {
            data::LimpaClausulaIn(1);
            for (const auto& code : run.opt.almoxarifados)
                data::InsereClausulaIn(1, Variant(StrToInt(code)));
            queries.Parametros = [&run] { return run.params; };
            queries.Abre();
            FetchAll(queries.Qr_Relatorio);
            FetchAll(queries.Qr_Estoque);
            FetchAll(queries.Qr_Passivo);
            header = tools::CabecalhoBalanco(run.opt, run.empresa);
        };

        // A warm-up run, so every stage below reads from the page cache alike.
        {
            balanco::TBalancoQueries queries;
            balanco::BalancoCabecalho header;
            openQueries(queries, header);
        }

        // Stage by stage.
        balanco::TBalancoQueries queries;
        balanco::BalancoCabecalho header;
        auto t = std::chrono::steady_clock::now();
        openQueries(queries, header);
        const double tQueries = Seconds(t);
        const int rows = queries.Qr_Relatorio.RecordCount() + queries.Qr_Estoque.RecordCount() +
                         queries.Qr_Passivo.RecordCount();

        balanco::TBalancoLayout layout(queries);
        layout.Cabecalho = [&header] { return header; };
        t = std::chrono::steady_clock::now();
        auto pages = layout.ppReport.GeneratePages();
        const double tPages = Seconds(t);

        const std::string staged = dir.filePath("staged.pdf").toStdString();
        t = std::chrono::steady_clock::now();
        {
            report::PdfDevice pdf(staged);
            pages->Replay(pdf);
        }
        const double tPdf = Seconds(t);

        // The tool's path: the same queries, then the report printed straight to the PDF file.
        const std::string streamed = dir.filePath("tool.pdf").toStdString();
        t = std::chrono::steady_clock::now();
        {
            balanco::TBalancoQueries q2;
            balanco::BalancoCabecalho h2;
            openQueries(q2, h2);
            run.opt.saida = streamed;
            balanco::TBalancoLayout l2(q2);
            tools::GravaBalancoPdf(l2, h2, run.opt);
        }
        const double tTool = Seconds(t);

        // The queries once more: the connection's caches keep warming over the
        // runs, so the floor is the faster of the two query-only runs.
        t = std::chrono::steady_clock::now();
        {
            balanco::TBalancoQueries q3;
            balanco::BalancoCabecalho h3;
            openQueries(q3, h3);
        }
        const double tQueriesAgain = Seconds(t);
        const double floor = std::min(tQueries, tQueriesAgain);

        std::printf("rows: %d (assets, inventory, liabilities), pages: %d, PDF %.0f KiB\n", rows, pages->Count(),
                    QFileInfo(QString::fromStdString(staged)).size() / 1024.0);
        std::printf("queries             %8.3f s   (again after the tool path: %.3f s; floor %.3f s)\n", tQueries,
                    tQueriesAgain, floor);
        std::printf("page generation     %8.3f s\n", tPages);
        std::printf("PDF writing         %8.3f s\n", tPdf);
        const double staged3 = floor + tPages + tPdf;
        std::printf("whole (staged)      %8.3f s   ratio to the floor %.3f (goal < 1.3)\n", staged3, staged3 / floor);
        std::printf("tool path, streamed %8.3f s   ratio to the floor %.3f\n", tTool, tTool / floor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_balanco_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
