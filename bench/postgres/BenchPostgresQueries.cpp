// The balance sheet's three queries on PostgreSQL through the module's layer
// (connection, parameters, statement adapter for PostgreSQL, libpq session,
// the routines in PL/pgSQL), against the same queries on the embedded server
// in the same run, and against a set-based floor on PostgreSQL: the same
// figures computed in one plain statement each, the routines' formulas written
// as joins and aggregates, run straight through libpq.
//
//   bench_postgres_queries [--uri URI] [--cache DIR] [--scales 1,10] [--reps N] [--keep]
//
// --keep leaves each scale's database (korva_bench_<scale>) on the cluster
// of --uri, to look at its plans afterwards.
// Without --uri it starts a private cluster of its own (scripts/pg-cluster.sh)
// and stops it at the end. Times are wall-clock (the server works in its own
// processes), best of the repetitions.
#include "bench/server/BenchDatabase.h"

#include "data/RotinasBanco.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "reports/balanco/BalancoQueries.h"
#include "server/DriverRegistration.h"
#include "server/Session.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace korva;

namespace {

// The three queries' figures, set-based. $1 first day, $2 last day (the base
// date too), $3 the user whose companies count (company 0 of the window).
const char* const kFloor[] = {
    // receivables F and O, updated to the base date; the flow's active accounts' balances
    R"SQL(
WITH pago AS (SELECT "SEQUENCIAL_TITULO_RECEBER" s, sum("VALOR") v FROM korva_fin.recebimento_titulo WHERE "DATA" <= $2 GROUP BY 1),
titulo AS (
  SELECT t."VALOR_TITULO" - coalesce(p.v, 0) aberto, t."DATA_VENCIMENTO" venc, t."PERCENTUAL_JUROS_MES" juros
    FROM korva_fin.titulo_receber t
    JOIN korva_fin.especie_titulo e ON e."SEQUENCIAL_ESPECIE_TITULO" = t."SEQUENCIAL_ESPECIE_TITULO"
    JOIN korva.usuario_empresa ue ON ue."USUARIO" = $3 AND ue."CODIGO_EMPRESA" = t."CODIGO_EMPRESA"
    LEFT JOIN pago p ON p.s = t."SEQUENCIAL_TITULO_RECEBER"
   WHERE t."ORIGEM" IN ('F', 'O') AND (t."DATA_BAIXA" IS NULL OR t."DATA_BAIXA" > $2)
     AND t."DATA_EMISSAO" BETWEEN $1 AND $2),
mov AS (SELECT "SEQUENCIAL_CONTA_CORRENTE" s,
               sum(CASE WHEN "DATA" < date_trunc('day', $2::timestamp) THEN coalesce("VALOR_CREDITO", 0) - coalesce("VALOR_DEBITO", 0) ELSE 0 END) antes,
               sum(CASE WHEN "DATA" = $2 THEN coalesce("VALOR_CREDITO", 0) - coalesce("VALOR_DEBITO", 0) ELSE 0 END) dia
          FROM korva_fin.saldo_conta GROUP BY 1)
SELECT 'receber', sum(round(aberto + CASE WHEN venc IS NOT NULL AND juros IS NOT NULL AND $2 > venc
                                    THEN aberto * juros / 100 * floor(extract(epoch FROM ($2 - venc)) / 86400) / 30 ELSE 0 END, 2))
  FROM titulo WHERE aberto <> 0
UNION ALL
SELECT 'contas', sum(coalesce(c."SALDO_INICIAL", 0) + coalesce(m.antes, 0) + coalesce(m.dia, 0))
  FROM korva_fin.conta_corrente c
  JOIN korva_fin.agencia a ON a."SEQUENCIAL_AGENCIA" = c."SEQUENCIAL_AGENCIA"
  JOIN korva_fin.banco b ON b."CODIGO_BANCO" = a."CODIGO_BANCO"
  JOIN korva.usuario_empresa ue ON ue."USUARIO" = $3 AND ue."CODIGO_EMPRESA" = c."CODIGO_EMPRESA"
  LEFT JOIN mov m ON m.s = c."SEQUENCIAL_CONTA_CORRENTE"
 WHERE c."ATIVA" = 'S' AND c."INCIDE_FLUXO" = 1)SQL",
    // stock of every warehouse valued at the last day's average cost
    R"SQL(
WITH qtd AS (SELECT "CODIGO_MATERIAL" m, "CODIGO_ALMOXARIFADO" a, sum("QUANTIDADE") q
               FROM korva_mat.movimento_estoque WHERE "DATA" <= $2 GROUP BY 1, 2),
custo AS (SELECT DISTINCT ON ("CODIGO_EMPRESA", "CODIGO_MATERIAL") "CODIGO_MATERIAL" m, "CODIGO_EMPRESA" c, "CUSTO_MEDIO" v
            FROM korva_mat.custo_material WHERE "DATA" <= $2 ORDER BY "CODIGO_EMPRESA", "CODIGO_MATERIAL", "DATA" DESC, "CUSTO_MEDIO" DESC NULLS LAST)
SELECT 'estoque', sum(round(coalesce(cu.v * coalesce(q.q, 0), 0), 6)), $1::timestamp IS NULL
  FROM korva_mat.almoxarifado al
  JOIN korva.usuario_empresa ue ON ue."USUARIO" = $3 AND ue."CODIGO_EMPRESA" = al."CODIGO_EMPRESA"
  JOIN korva_mat.estoque es ON es."CODIGO_ALMOXARIFADO" = al."CODIGO_ALMOXARIFADO"
  JOIN korva_mat.material m ON m."CODIGO_MATERIAL" = es."CODIGO_MATERIAL"
  JOIN korva_mat.grupo g ON g."CODIGO_FAMILIA" = m."CODIGO_FAMILIA" AND g."CODIGO_GRUPO" = m."CODIGO_GRUPO"
  LEFT JOIN qtd q ON q.m = m."CODIGO_MATERIAL" AND q.a = al."CODIGO_ALMOXARIFADO"
  LEFT JOIN custo cu ON cu.m = m."CODIGO_MATERIAL" AND cu.c = al."CODIGO_EMPRESA"
 WHERE m."APLICACAO_DIRETA" <> 1)SQL",
    // payables M and O (one entry per cost row), open at the base date
    R"SQL(
WITH pago AS (SELECT "SEQUENCIAL_TITULO_PAGAR" s, sum("VALOR") v FROM korva_fin.pagamento_titulo WHERE "DATA" <= $2 GROUP BY 1)
SELECT 'pagar', sum(round(t."VALOR_TITULO" - coalesce(p.v, 0), 2))
  FROM korva_fin.titulo_pagar t
  JOIN korva.usuario_empresa ue ON ue."USUARIO" = $3 AND ue."CODIGO_EMPRESA" = t."CODIGO_EMPRESA"
  LEFT JOIN korva_fin.custo_titulo_pagar ctp ON ctp."SEQUENCIAL_TITULO_PAGAR" = t."SEQUENCIAL_TITULO_PAGAR"
  LEFT JOIN pago p ON p.s = t."SEQUENCIAL_TITULO_PAGAR"
 WHERE t."ORIGEM" IN ('M', 'O') AND (t."DATA_BAIXA" > $2 OR t."DATA_BAIXA" IS NULL)
   AND t."SEQUENCIAL_TITULO_PAGAR" > 0 AND t."DATA_EMISSAO" BETWEEN $1 AND $2)SQL",
};

std::vector<double> Scales(const std::string& text)
{
    std::vector<double> v;
    std::size_t i = 0;
    while (i <= text.size()) {
        const std::size_t comma = std::min(text.find(',', i), text.size());
        v.push_back(std::stod(text.substr(i, comma - i)));
        i = comma + 1;
    }
    return v;
}

struct Timing {
    std::string name;
    long rows = 0;
    double seconds = 1e300;
};

// The three queries of the window through the layer on the session attached as Data_Base.
std::vector<Timing> TimeQueries(std::uintptr_t handle, int reps)
{
    db::Database banco("Data_Base");
    banco.AttachHandle(handle);
    data::LimpaClausulaIn(1);
    {
        db::Query q;
        q.SetSQL({"select codigo_almoxarifado from korva_mat.almoxarifado order by codigo_almoxarifado"});
        for (q.Open(); !q.Eof(); q.Next())
            data::InsereClausulaIn(1, Variant(q.Fields(0).AsInteger()));
    }
    const double today = Date().value;
    balanco::TBalancoQueries queries;
    queries.Qr_Relatorio.AfterOpen = nullptr; // each query is timed on its own
    const std::pair<const char*, db::Query*> list[] = {
        {"Qr_Relatorio", &queries.Qr_Relatorio}, {"Qr_Estoque", &queries.Qr_Estoque}, {"Qr_Passivo", &queries.Qr_Passivo}};
    std::vector<Timing> out;
    for (const auto& [name, q] : list) {
        for (int i = 0; i < q->GetParams().Count(); ++i) {
            db::Param& p = q->GetParams()[i];
            const std::string n = UpperCase(p.Name());
            if (n == "DATA_INICIAL")
                p.SetAsDateTime(TDateTime(today - 400));
            else if (n.rfind("DATA_", 0) == 0)
                p.SetAsDateTime(TDateTime(today));
            else if (n == "OCULTAR_SALDO_ZERO")
                p.SetAsInteger(0);
            else if (n.rfind("TOTAL", 0) == 0)
                p.SetAsFloat(1000);
            else
                p.SetAsFloat(0);
        }
        Timing t;
        t.name = name;
        for (int r = 0; r < reps; ++r) {
            const double t0 = bench::Seconds();
            t.rows = bench::OpenAndReadAll(*q);
            t.seconds = std::min(t.seconds, bench::Seconds() - t0);
            q->Close();
        }
        out.push_back(t);
    }
    return out;
}

std::vector<Timing> TimeFloor(const std::string& location, int reps)
{
    PGconn* conn = server::pg::Connect(location);
    const double today = Date().value;
    const DateParts a = DecodeDateTime(TDateTime(today - 400)), b = DecodeDateTime(TDateTime(today));
    char first[32], last[32];
    std::snprintf(first, sizeof first, "%04d-%02d-%02d", a.year, a.month, a.day);
    std::snprintf(last, sizeof last, "%04d-%02d-%02d", b.year, b.month, b.day);
    std::vector<Timing> out;
    const char* names[] = {"Qr_Relatorio", "Qr_Estoque", "Qr_Passivo"};
    for (int i = 0; i < 3; ++i) {
        Timing t;
        t.name = names[i];
        for (int r = 0; r < reps; ++r) {
            const double t0 = bench::Seconds();
            const auto result = server::pg::Exec(conn, kFloor[i], {first, last, "DEMO"});
            t.rows = PQntuples(result.get());
            t.seconds = std::min(t.seconds, bench::Seconds() - t0);
        }
        out.push_back(t);
    }
    PQfinish(conn);
    return out;
}

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    server::RegisterServerDrivers();
    std::string uri, cache = "/tmp", scales = "1,10";
    int reps = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--uri" && i + 1 < argc) uri = argv[++i];
        else if (a == "--cache" && i + 1 < argc) cache = argv[++i];
        else if (a == "--scales" && i + 1 < argc) scales = argv[++i];
        else if (a == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep") keep = true;
        else {
            std::cerr << "usage: bench_postgres_queries [--uri URI] [--cache DIR] [--scales 1,10] [--reps N] [--keep]\n";
            return 2;
        }
    }
    const std::string state = cache + "/korva-bench-pg-cluster";
    const std::string script = std::string(KORVA_SOURCE_DIR) + "/scripts/pg-cluster.sh";
    const bool ownCluster = uri.empty();
    if (ownCluster) {
        // Our own paths, no outside input.
        if (std::system(("bash '" + script + "' start '" + state + "' >/dev/null").c_str()) != 0) {
            std::cerr << "bench_postgres_queries: the private cluster did not start\n";
            return 1;
        }
        uri = ReadLine(state + "/uri");
        setenv("PGPASSFILE", (state + "/pgpass").c_str(), 1);
    }
    int status = 0;
    try {
        for (const double scale : Scales(scales)) {
            const std::string folder = bench::DemoFolder(scale, cache);
            auto embedded = bench::DemoSession(folder);
            const std::vector<Timing> onEmbedded = TimeQueries(embedded->Handle(), reps);

            // The same rows on PostgreSQL, in a database of this scale.
            char name[64];
            std::snprintf(name, sizeof name, "korva_bench_%g", scale);
            std::string dbName = name;
            std::replace(dbName.begin(), dbName.end(), '.', '_');
            {
                PGconn* admin = server::pg::Connect(uri);
                server::pg::Exec(admin, "DROP DATABASE IF EXISTS " + dbName + " WITH (FORCE)");
                server::pg::Exec(admin, "CREATE DATABASE " + dbName);
                PQfinish(admin);
            }
            const std::size_t q = uri.find('?');
            const std::string location = uri.substr(0, uri.rfind('/', q) + 1) + dbName + (q == std::string::npos ? "" : uri.substr(q));
            server::DemoOptions o;
            o.scale = scale;
            o.force = true;
            std::cout << "filling the scale " << scale << " database on PostgreSQL ..." << std::flush;
            const double t0 = bench::Seconds();
            const server::pg::PgInitResult made = server::pg::InitPostgresDatabase(location, o);
            std::cout << " " << (bench::Seconds() - t0) << " s\n";
            auto session = server::pg::PgSession::Login(location, made.demoUser, made.demoPassword);
            session->Execute("SET ROLE KORVA_USER IDENTIFIED BY " + made.rolePassword, {});
            session->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;", {});
            const std::vector<Timing> onPostgres = TimeQueries(session->Handle(), reps);
            const std::vector<Timing> floor = TimeFloor(location, reps);

            std::printf("\nscale %g (best of %d, wall-clock ms)\n", scale, reps);
            std::printf("  %-14s %8s %12s %12s %12s %12s %12s\n", "query", "rows", "postgres", "embedded", "pg/embedded",
                        "pg floor", "pg/floor");
            double sumPg = 0, sumEmb = 0, sumFloor = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                std::printf("  %-14s %8ld %12.2f %12.2f %12.3f %12.2f %12.3f%s\n", onPostgres[i].name.c_str(), onPostgres[i].rows,
                            onPostgres[i].seconds * 1e3, onEmbedded[i].seconds * 1e3, onPostgres[i].seconds / onEmbedded[i].seconds,
                            floor[i].seconds * 1e3, onPostgres[i].seconds / floor[i].seconds,
                            onPostgres[i].rows == onEmbedded[i].rows ? "" : "  (row counts differ from the embedded server's)");
                sumPg += onPostgres[i].seconds;
                sumEmb += onEmbedded[i].seconds;
                sumFloor += floor[i].seconds;
            }
            std::printf("  %-14s %8s %12.2f %12.2f %12.3f %12.2f %12.3f\n", "all three", "", sumPg * 1e3, sumEmb * 1e3, sumPg / sumEmb,
                        sumFloor * 1e3, sumPg / sumFloor);
            std::fflush(stdout);
            session.reset();
            if (keep && !ownCluster)
                continue;
            PGconn* admin = server::pg::Connect(uri);
            server::pg::Exec(admin, "DROP DATABASE IF EXISTS " + dbName + " WITH (FORCE)");
            PQfinish(admin);
        }
    } catch (const std::exception& e) {
        std::cerr << "bench_postgres_queries: " << e.what() << "\n";
        status = 1;
    }
    if (ownCluster)
        std::system(("bash '" + script + "' stop '" + state + "' >/dev/null").c_str());
    return status;
}
