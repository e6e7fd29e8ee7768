// The balance sheet's three queries, and their chain as the window runs it, on
// PostgreSQL through the module's layer (connection, parameters, statement
// adapter for PostgreSQL, libpq session, the routines in SQL), against the
// same on the embedded server with the same rows, and against a set-based
// floor on the same PostgreSQL: the same rows computed in one plain statement
// each, the routines' formulas written as joins and grouped sums, run straight
// through libpq. The floor counts only when its rows equal the module's to
// the cent; a floor that differs stops the run before any ratio prints.
//
// Each server is timed twice per repetition: the first look, from a session
// of its own that has run nothing of the report yet (on the embedded server,
// no routine's pass kept from before; on PostgreSQL, a new backend: no plan,
// catalog or function cache), and the warm second look, the same again in
// that session, as a second click on the same dates. The floor likewise, on a
// new connection and again on it. Every run reads one consistent state, as
// the window's does.
//
//   bench_postgres_queries [--uri URI] [--cache DIR] [--scales 1,10] [--reps N] [--keep] [--floors]
//
// Without --uri it starts a private cluster of its own (scripts/pg-cluster.sh)
// and stops it at the end; with --keep that cluster and each scale's database
// (korva_bench_<scale>) stay, to look at their plans afterwards; with --uri
// --keep leaves the databases on that cluster. --floors prints the floors'
// statements ($1 first day, $2 last day, $3 base date, $4 the user, $5 the
// total passed on) and does nothing else. Times are wall-clock (the
// server works in its own processes), best of the repetitions.
#include "bench/server/BenchDatabase.h"

#include "data/RotinasBanco.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/ReadSnapshot.h"
#include "reports/balanco/BalancoQueries.h"
#include "server/DriverRegistration.h"
#include "server/Session.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgSession.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace korva;

namespace {

using Rows = bench::RowTexts;
using bench::Cents;
using bench::RowsToTheCent;

bool IsNumberType(Oid type)
{
    // int2, int4, int8, float4, float8, numeric
    return type == 21 || type == 23 || type == 20 || type == 700 || type == 701 || type == 1700;
}

Rows RowsOf(const PGresult* r)
{
    Rows out;
    for (int row = 0; row < PQntuples(r); ++row) {
        std::string line;
        for (int i = 0; i < PQnfields(r); ++i) {
            line += i ? "\t" : "";
            if (PQgetisnull(r, row, i))
                continue;
            const char* v = PQgetvalue(r, row, i);
            line += IsNumberType(PQftype(r, i)) ? Cents(std::strtod(v, nullptr)) : std::string(v);
        }
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Listing(const Rows& rows)
{
    std::string text;
    for (const auto& l : rows)
        text += "    " + l + "\n";
    return text;
}

// --- the set-based floor ------------------------------------------------------
// The rows of the three queries for the window the benchmark runs (every
// company the user has rights to, every warehouse, every local company), the
// routines' formulas as PostgreSQL computes them in korva_rt: receipts,
// payments, movements and costs each read once, grouped by key, and joined by
// hash to the rows that need them. $1 first day, $2 last day, $3 base date, $4
// the user, $5 the total passed on by the query before (the stock and the
// liabilities).

// The user's companies; a row without a company is never counted.
const char* const kEmpresas = "empresas AS (SELECT \"CODIGO_EMPRESA\" c FROM korva.usuario_empresa WHERE \"USUARIO\" = $4)";

// Receivables of the given origins open at the base date, with their value
// updated to it (korva_rt.korva_r_valor_atualizado); the joins and filter
// add what a query needs of the title's commitment.
std::string TitulosReceber(const std::string& origens, const std::string& colunas, const std::string& juncoes, const std::string& filtro)
{
    return "SELECT round(a.aberto + CASE WHEN a.venc IS NOT NULL AND $3::timestamp > a.venc AND a.juros IS NOT NULL"
           "                             THEN a.aberto * a.juros / 100 * floor(extract(epoch FROM ($3::timestamp - a.venc)) / 86400) / 30"
           "                             ELSE 0 END, 2) valor" + colunas +
           "  FROM (SELECT t.\"VALOR_TITULO\" - coalesce(r.v, 0) aberto, t.\"DATA_VENCIMENTO\" venc, t.\"PERCENTUAL_JUROS_MES\" juros,"
           "               t.\"CODIGO_EMPENHO\" codigo_empenho"
           "          FROM korva_fin.titulo_receber t"
           "          JOIN korva_fin.especie_titulo e ON e.\"SEQUENCIAL_ESPECIE_TITULO\" = t.\"SEQUENCIAL_ESPECIE_TITULO\""
           "          LEFT JOIN (SELECT \"SEQUENCIAL_TITULO_RECEBER\" s, sum(\"VALOR\") v FROM korva_fin.recebimento_titulo"
           "                      WHERE \"DATA\" <= $3::timestamp GROUP BY 1) r ON r.s = t.\"SEQUENCIAL_TITULO_RECEBER\""
           "         WHERE t.\"ORIGEM\" IN (" + origens + ")"
           "           AND (t.\"DATA_BAIXA\" IS NULL OR t.\"DATA_BAIXA\" > $3::timestamp)"
           "           AND t.\"CODIGO_EMPRESA_LOCAL\" IS NOT NULL"
           "           AND t.\"DATA_EMISSAO\" BETWEEN $1::timestamp AND $2::timestamp"
           "           AND t.\"CODIGO_EMPRESA\" IN (SELECT c FROM empresas)) a " + juncoes + filtro;
}

std::string PisoRelatorio()
{
    return std::string("WITH ") + kEmpresas + ","
           " receber AS (SELECT coalesce(sum(valor), 0) valor FROM (" + TitulosReceber("'F', 'O'", "", "", "") + ") x WHERE valor <> 0),"
           " conta AS (SELECT nullif(coalesce(c.\"NUMERO_CONTA\", '') || CASE WHEN c.\"DIGITO\" IS NULL THEN '' ELSE '-' || c.\"DIGITO\" END, '') numero_conta,"
           "                  c.\"NOME\" descricao_conta, b.\"CODIGO_BANCO\" codigo_banco, b.\"NOME\" nome_banco,"
           "                  coalesce(c.\"SALDO_INICIAL\", 0) + coalesce(antes.v, 0) - coalesce(dia.deb, 0) + coalesce(dia.cred, 0) saldo_conta"
           "             FROM korva_fin.conta_corrente c"
           "             JOIN korva_fin.agencia a ON a.\"SEQUENCIAL_AGENCIA\" = c.\"SEQUENCIAL_AGENCIA\""
           "             JOIN korva_fin.banco b ON b.\"CODIGO_BANCO\" = a.\"CODIGO_BANCO\""
           "             LEFT JOIN (SELECT \"SEQUENCIAL_CONTA_CORRENTE\" s, sum(coalesce(\"VALOR_CREDITO\", 0) - coalesce(\"VALOR_DEBITO\", 0)) v"
           "                          FROM korva_fin.saldo_conta WHERE \"DATA\" < date_trunc('day', $2::timestamp) GROUP BY 1) antes"
           "               ON antes.s = c.\"SEQUENCIAL_CONTA_CORRENTE\""
           "             LEFT JOIN (SELECT \"SEQUENCIAL_CONTA_CORRENTE\" s, sum(\"VALOR_DEBITO\") deb, sum(\"VALOR_CREDITO\") cred"
           "                          FROM korva_fin.saldo_conta WHERE \"SEQUENCIAL_CONTA_CORRENTE\" > 0 AND \"DATA\" = $2::timestamp GROUP BY 1) dia"
           "               ON dia.s = c.\"SEQUENCIAL_CONTA_CORRENTE\""
           "            WHERE c.\"ATIVA\" = 'S' AND c.\"INCIDE_FLUXO\" = 1 AND c.\"CODIGO_EMPRESA\" IN (SELECT c FROM empresas)),"
           " movimento AS (SELECT NULL::text numero_conta, 'CONTAS A RECEBER'::text descricao, NULL::text descricao_conta,"
           "                      NULL::numeric codigo_banco, NULL::text nome_banco, valor valor_total, 0::numeric saldo_total_conta, 0 ordem"
           "                 FROM receber"
           "               UNION ALL"
           "               SELECT numero_conta, NULL, descricao_conta, codigo_banco, nome_banco, saldo_conta, sum(saldo_conta) OVER (), 1 FROM conta)"
           " SELECT numero_conta, descricao, descricao_conta, coalesce(numero_conta, '') || ' ' || coalesce(descricao_conta, ''),"
           "        codigo_banco, nome_banco, valor_total, saldo_total_conta, ordem, sum(valor_total) OVER () saldo_total"
           "   FROM movimento";
}

std::string PisoEstoque()
{
    return std::string("WITH ") + kEmpresas + ","
           // Grouped in the order of the movements' index (warehouse, then
           // material): PostgreSQL 15 groups in the order written, and
           // otherwise sorts every movement first.
           " qtd AS (SELECT \"CODIGO_MATERIAL\" m, \"CODIGO_ALMOXARIFADO\" a, sum(\"QUANTIDADE\") q FROM korva_mat.movimento_estoque"
           "          WHERE \"DATA\" <= $2::timestamp GROUP BY 2, 1),"
           // korva_r_custo_medio: of two rows on the latest day, the greater cost.
           " custo AS (SELECT DISTINCT ON (\"CODIGO_EMPRESA\", \"CODIGO_MATERIAL\") \"CODIGO_EMPRESA\" c, \"CODIGO_MATERIAL\" m, \"CUSTO_MEDIO\" v"
           "             FROM korva_mat.custo_material WHERE \"DATA\" <= $2::timestamp"
           "            ORDER BY \"CODIGO_EMPRESA\", \"CODIGO_MATERIAL\", \"DATA\" DESC, \"CUSTO_MEDIO\" DESC NULLS LAST),"
           " estoque AS (SELECT coalesce(sum(round(coalesce(cu.v * coalesce(q.q, 0), 0), 6)), 0) valor"
           "               FROM korva_mat.almoxarifado al"
           "               JOIN korva_mat.estoque es ON es.\"CODIGO_ALMOXARIFADO\" = al.\"CODIGO_ALMOXARIFADO\""
           "               JOIN korva_mat.material m ON m.\"CODIGO_MATERIAL\" = es.\"CODIGO_MATERIAL\""
           "               JOIN korva_mat.familia f ON f.\"CODIGO_FAMILIA\" = m.\"CODIGO_FAMILIA\""
           "               JOIN korva_mat.grupo g ON g.\"CODIGO_FAMILIA\" = f.\"CODIGO_FAMILIA\" AND g.\"CODIGO_GRUPO\" = m.\"CODIGO_GRUPO\""
           "               LEFT JOIN qtd q ON q.m = m.\"CODIGO_MATERIAL\" AND q.a = al.\"CODIGO_ALMOXARIFADO\""
           "               LEFT JOIN custo cu ON cu.m = m.\"CODIGO_MATERIAL\" AND cu.c = al.\"CODIGO_EMPRESA\""
           "              WHERE al.\"CODIGO_EMPRESA\" IN (SELECT c FROM empresas) AND m.\"APLICACAO_DIRETA\" <> 1),"
           " receber AS (" + TitulosReceber("'D', 'T'", ", cc.\"DESCRICAO\" descricao, cc.\"CONTA\" conta",
                                           " JOIN korva_ger.empenho emp ON emp.\"CODIGO_EMPENHO\" = a.codigo_empenho"
                                           " JOIN korva_ger.grupo_empenho ge ON ge.\"CODIGO_GRUPO_EMPENHO\" = emp.\"CODIGO_GRUPO_EMPENHO\""
                                           " LEFT JOIN korva_fis.conta_contabil cc ON cc.\"CODIGO_CONTA_CONTABIL\" = emp.\"CODIGO_CONTA_CONTABIL\"",
                                           " WHERE coalesce(ge.\"TIPO\", 'R') = 'A'") + "),"
           " ativo AS (SELECT 'ESTOQUE'::text descricao, NULL::text descricao_conta, valor, 0 ordem, $5::numeric total_ativo, NULL::text conta"
           "             FROM estoque"
           "           UNION ALL"
           "           SELECT NULL, descricao, sum(valor), 1, 0, conta FROM receber WHERE valor > 0 GROUP BY descricao, conta)"
           " SELECT descricao, descricao_conta, valor, ordem, total_ativo, sum(valor) OVER () + sum(total_ativo) OVER () total_geral_ativo, conta"
           "   FROM ativo";
}

// Payables of origin M and O once per cost row, and those of origin D and T
// booked through commitments of type P, open at the base date
// (korva_rt.korva_r_valor_aberto).
std::string PisoPassivo()
{
    return std::string("WITH ") + kEmpresas + ","
           " tit AS (SELECT t.\"SEQUENCIAL_TITULO_PAGAR\" seq, t.\"ORIGEM\" origem, round(t.\"VALOR_TITULO\" - coalesce(p.v, 0), 2) valor"
           "           FROM korva_fin.titulo_pagar t"
           "           LEFT JOIN (SELECT \"SEQUENCIAL_TITULO_PAGAR\" s, sum(\"VALOR\") v FROM korva_fin.pagamento_titulo"
           "                       WHERE \"DATA\" <= $3::timestamp GROUP BY 1) p ON p.s = t.\"SEQUENCIAL_TITULO_PAGAR\""
           "          WHERE t.\"ORIGEM\" IN ('M', 'O', 'D', 'T')"
           "            AND (t.\"DATA_BAIXA\" > $3::timestamp OR t.\"DATA_BAIXA\" IS NULL)"
           "            AND t.\"CODIGO_EMPRESA_LOCAL\" IS NOT NULL AND t.\"SEQUENCIAL_TITULO_PAGAR\" > 0"
           "            AND t.\"DATA_EMISSAO\" BETWEEN $1::timestamp AND $2::timestamp"
           "            AND t.\"CODIGO_EMPRESA\" IN (SELECT c FROM empresas)),"
           " entrada AS (SELECT 'CONTAS A PAGAR'::text descricao, NULL::text descricao_conta, tit.valor, 0 ordem, NULL::text conta"
           "               FROM tit LEFT JOIN korva_fin.custo_titulo_pagar ctp ON ctp.\"SEQUENCIAL_TITULO_PAGAR\" = tit.seq"
           "              WHERE tit.origem IN ('M', 'O')"
           "             UNION ALL SELECT 'CONTAS A PAGAR', NULL, 0, 0, NULL"
           "             UNION ALL"
           "             SELECT NULL, cc.\"DESCRICAO\", tit.valor, 1, cc.\"CONTA\""
           "               FROM tit"
           "               JOIN korva_fin.custo_titulo_pagar ctp ON ctp.\"SEQUENCIAL_TITULO_PAGAR\" = tit.seq"
           "               JOIN korva_ger.empenho emp ON emp.\"CODIGO_EMPENHO\" = ctp.\"CODIGO_EMPENHO\""
           "               JOIN korva_ger.grupo_empenho ge ON ge.\"CODIGO_GRUPO_EMPENHO\" = emp.\"CODIGO_GRUPO_EMPENHO\""
           "               LEFT JOIN korva_fis.conta_contabil cc ON cc.\"CODIGO_CONTA_CONTABIL\" = emp.\"CODIGO_CONTA_CONTABIL\""
           "              WHERE tit.origem IN ('D', 'T') AND coalesce(ge.\"TIPO\", 'R') = 'P'),"
           " grupo AS (SELECT descricao, descricao_conta, sum(valor) valor, ordem, conta FROM entrada GROUP BY descricao, descricao_conta, ordem, conta),"
           " passivo AS (SELECT descricao, descricao_conta, coalesce(valor, 0) valor, ordem, coalesce(sum(valor) OVER (), 0) total_passivo, conta"
           "               FROM grupo)"
           " SELECT descricao, descricao_conta, valor, ordem, total_passivo, coalesce($5::numeric, 0) - total_passivo,"
           "        abs(coalesce($5::numeric, 0) - total_passivo), conta"
           "   FROM passivo";
}

// --- what is timed ------------------------------------------------------------

// The window's choices every run makes: the last 400 days, base date today,
// every company, every warehouse; a query timed alone is passed 1000 as the
// total of the query before it.
struct Janela {
    double hoje = Date().value;
    balanco::BalancoParametros p = [this] {
        balanco::BalancoParametros q;
        q.dataInicial = TDateTime(hoje - 400);
        q.dataFinal = TDateTime(hoje);
        q.dataBase = TDateTime(hoje);
        return q;
    }();
    std::string inicial = Dia(hoje - 400), final = Dia(hoje);
    std::string usuario;

    static std::string Dia(double d)
    {
        const DateParts a = DecodeDateTime(TDateTime(d));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a.year, a.month, a.day);
        return buf;
    }
};

// The three queries alone, then their chain.
constexpr int kItens = 4;
const char* const kNomes[kItens] = {"Qr_Relatorio", "Qr_Estoque", "Qr_Passivo", "Abre (chain of 3)"};

void Liga(db::Query& q, const Janela& j)
{
    for (int i = 0; i < q.GetParams().Count(); ++i) {
        db::Param& p = q.GetParams()[i];
        const std::string n = UpperCase(p.Name());
        if (n == "DATA_INICIAL")
            p.SetAsDateTime(j.p.dataInicial);
        else if (n.rfind("DATA_", 0) == 0)
            p.SetAsDateTime(j.p.dataFinal);
        else if (n == "OCULTAR_SALDO_ZERO")
            p.SetAsInteger(0);
        else if (n.rfind("TOTAL", 0) == 0)
            p.SetAsFloat(1000);
        else
            p.SetAsFloat(0);
    }
}

void LeTudo(db::Query& q)
{
    for (q.First(); !q.Eof(); q.Next())
        for (int i = 0; i < q.FieldCount(); ++i)
            (void)q.CurrentValue(i);
}

struct Vez {
    double primeira = 1e300; // first look, best of the repetitions, seconds
    double segunda = 1e300;  // second look
    long linhas = 0;
    void Guarda(double a, double b)
    {
        primeira = std::min(primeira, a);
        segunda = std::min(segunda, b);
    }
};

// A server the module runs on: each call logs in a new session, ready as the
// window's (national-language settings, the role enabled).
struct Servidor {
    std::function<std::unique_ptr<db::DriverSession>()> entra;
    double lista = 1e300; // best time to fill the keyed list on a new session
};

// One item on a new session of the server: the keyed list of every
// warehouse, as the window writes it before its consistent read, then the
// item twice, each in a consistent read of its own. The rows of the second
// look go to rows when asked for.
std::pair<double, double> MedeModulo(Servidor& s, int item, const Janela& j, db::Database& banco, Rows* rows, long& linhas)
{
    auto sessao = s.entra();
    banco.AttachHandle(sessao->Handle());
    std::pair<double, double> tempos;
    try {
        const double t0 = bench::Seconds();
        data::LimpaClausulaIn(1);
        {
            db::Query q;
            q.SetSQL({"select codigo_almoxarifado from korva_mat.almoxarifado order by codigo_almoxarifado"});
            for (q.Open(); !q.Eof(); q.Next())
                data::InsereClausulaIn(1, Variant(q.Fields(0).AsInteger()));
        }
        s.lista = std::min(s.lista, bench::Seconds() - t0);

        balanco::TBalancoQueries consultas;
        db::Query* const sozinhas[] = {&consultas.Qr_Relatorio, &consultas.Qr_Estoque, &consultas.Qr_Passivo};
        if (item < 3) {
            consultas.Qr_Relatorio.AfterOpen = nullptr; // timed alone
            Liga(*sozinhas[item], j);
        }
        auto roda = [&] {
            const double t = bench::Seconds();
            db::ReadSnapshot consistente(banco);
            if (item < 3) {
                sozinhas[item]->Close();
                sozinhas[item]->Open();
                LeTudo(*sozinhas[item]);
            } else {
                consultas.Abre(j.p);
                for (db::Query* q : sozinhas)
                    LeTudo(*q);
            }
            consistente.End();
            return bench::Seconds() - t;
        };
        tempos.first = roda();
        tempos.second = roda();
        linhas = 0;
        for (int i = 0; i < 3; ++i)
            if (item == i || item == 3) {
                linhas += sozinhas[i]->RecordCount();
                if (rows) {
                    const Rows r = RowsToTheCent(*sozinhas[i]);
                    rows->insert(rows->end(), r.begin(), r.end());
                }
            }
    } catch (...) {
        banco.DetachHandle();
        throw;
    }
    banco.DetachHandle();
    return tempos;
}

// The floor of one item on a new connection, twice. The chain passes each
// floor's total on to the next, as the window's queries do.
std::pair<double, double> MedePiso(const std::string& location, int item, const Janela& j, Rows* rows)
{
    static const std::string pisos[3] = {PisoRelatorio(), PisoEstoque(), PisoPassivo()};
    PGconn* conn = server::pg::Connect(location);
    std::pair<double, double> tempos;
    try {
        Rows linhas;
        auto roda = [&] {
            linhas.clear();
            auto junta = [&](const server::pg::Result& r) {
                const Rows l = RowsOf(r.get());
                linhas.insert(linhas.end(), l.begin(), l.end());
            };
            // $1 to $4, and $5 for the floors that take a total.
            auto piso = [&](int i, const std::string& total) {
                std::vector<const char*> v = {j.inicial.c_str(), j.final.c_str(), j.final.c_str(), j.usuario.c_str()};
                if (i > 0)
                    v.push_back(total.c_str());
                return server::pg::Exec(conn, pisos[i], v);
            };
            const double t = bench::Seconds();
            if (item < 3) {
                junta(piso(item, "1000"));
            } else {
                server::pg::Exec(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
                const auto a = piso(0, "");
                const std::string receber = PQntuples(a.get()) ? PQgetvalue(a.get(), 0, 9) : "0";
                const auto b = piso(1, receber);
                const std::string ativo = PQntuples(b.get()) ? PQgetvalue(b.get(), 0, 5) : "0";
                const auto c = piso(2, ativo);
                server::pg::Exec(conn, "COMMIT");
                junta(a);
                junta(b);
                junta(c);
            }
            return bench::Seconds() - t;
        };
        tempos.first = roda();
        tempos.second = roda();
        if (rows)
            *rows = linhas;
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    PQfinish(conn);
    return tempos;
}

// --- autovacuum ---------------------------------------------------------------
// A fill leaves every table without a vacuum: autovacuum would then work on
// the tables, while the timings run, through the pages they read. The fill
// ends with VACUUM ANALYZE, the timings start when no worker is on the
// database, and what autovacuum did meanwhile is reported.

// Autovacuum's runs so far (vacuums and analyses), per table that had one.
std::map<std::string, long> AutovacuumRuns(PGconn* conn)
{
    server::pg::Exec(conn, "SELECT pg_stat_clear_snapshot()");
    const auto r = server::pg::Exec(conn, "SELECT schemaname || '.' || relname, autovacuum_count + autoanalyze_count FROM pg_stat_all_tables "
                                          "WHERE autovacuum_count + autoanalyze_count > 0");
    std::map<std::string, long> runs;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        runs[PQgetvalue(r.get(), i, 0)] = std::atol(PQgetvalue(r.get(), i, 1));
    return runs;
}

// What ran between two counts: "table xN, ...", empty for nothing.
std::string RunsBetween(const std::map<std::string, long>& before, const std::map<std::string, long>& after)
{
    std::string text;
    for (const auto& [table, n] : after) {
        const auto b = before.find(table);
        const long more = n - (b == before.end() ? 0 : b->second);
        if (more > 0)
            text += (text.empty() ? "" : ", ") + table + " x" + std::to_string(more);
    }
    return text;
}

long AutovacuumWorkers(PGconn* conn)
{
    const auto r = server::pg::Exec(conn, "SELECT count(*) FROM pg_stat_activity "
                                          "WHERE backend_type = 'autovacuum worker' AND datname = current_database()");
    return std::atol(PQgetvalue(r.get(), 0, 0));
}

// Waits up to a minute for the workers on the database to end; false if one is still there.
bool WaitForAutovacuum(PGconn* conn)
{
    for (int i = 0; i < 300; ++i) {
        if (AutovacuumWorkers(conn) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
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
        else if (a == "--floors") { // the floors' statements, to EXPLAIN them on a kept database
            for (const std::string& f : {PisoRelatorio(), PisoEstoque(), PisoPassivo()})
                std::cout << f << ";\n\n";
            return 0;
        }
        else {
            std::cerr << "usage: bench_postgres_queries [--uri URI] [--cache DIR] [--scales 1,10] [--reps N] [--keep] [--floors]\n";
            return 2;
        }
    }
    // One cluster per run: two runs on one machine never share one.
    const std::string state = cache + "/korva-bench-pg-cluster-" + std::to_string(getpid());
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
    std::string demoPassword; // the demo login is one role for the whole cluster
    db::Database banco("Data_Base");
    try {
        for (const double scale : bench::ParseScales(scales)) {
            const std::string folder = bench::DemoFolder(scale, cache);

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
            double t0 = bench::Seconds();
            server::pg::PgInitResult made = server::pg::InitPostgresDatabase(location, o);
            std::cout << " " << (bench::Seconds() - t0) << " s; VACUUM ANALYZE ..." << std::flush;
            if (!made.demoKept) {
                demoPassword = made.demoPassword;
            } else if (demoPassword.empty()) {
                // Kept from a database this run did not make: a password of our own.
                demoPassword = "Bench" + std::to_string(getpid()) + "x" + std::to_string(std::rand());
                server::pg::SetPostgresUser(location, made.demoUser, demoPassword, {1, 2, 4, 5});
            }
            PGconn* vigia = server::pg::Connect(location);
            t0 = bench::Seconds();
            server::pg::Exec(vigia, "VACUUM (ANALYZE)");
            std::cout << " " << (bench::Seconds() - t0) << " s\n";
            if (!WaitForAutovacuum(vigia))
                std::cout << "  (autovacuum is still working on the database a minute after the fill: the timings run beside it)\n";
            const std::map<std::string, long> autovacuumAntes = AutovacuumRuns(vigia);

            Janela janela;
            janela.usuario = UpperCase(made.demoUser);
            Servidor servidores[2] = {
                {[&] {
                     auto s = server::pg::PgSession::Login(location, made.demoUser, demoPassword);
                     s->Execute("SET ROLE KORVA_USER IDENTIFIED BY " + made.rolePassword, {});
                     s->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;", {});
                     return std::unique_ptr<db::DriverSession>(std::move(s));
                 }},
                {[&] { return std::unique_ptr<db::DriverSession>(bench::DemoSession(folder)); }},
            };
            Vez pg[kItens], emb[kItens], piso[kItens];
            std::string diferencas;
            for (int r = 0; r < reps; ++r) {
                for (int item = 0; item < kItens; ++item) {
                    // The rows are compared on the first repetition, before any ratio is printed.
                    Rows doPg, doEmb, doPiso;
                    const bool compara = r == 0;
                    auto [a, b] = MedeModulo(servidores[1], item, janela, banco, compara ? &doEmb : nullptr, emb[item].linhas);
                    emb[item].Guarda(a, b);
                    std::tie(a, b) = MedeModulo(servidores[0], item, janela, banco, compara ? &doPg : nullptr, pg[item].linhas);
                    pg[item].Guarda(a, b);
                    std::tie(a, b) = MedePiso(location, item, janela, compara ? &doPiso : nullptr);
                    piso[item].Guarda(a, b);
                    if (!compara)
                        continue;
                    if (doPiso != doPg)
                        throw Exception(std::string("the floor's rows differ from ") + kNomes[item] + "'s on PostgreSQL\n  module:\n" +
                                        Listing(doPg) + "  floor:\n" + Listing(doPiso));
                    if (doEmb != doPg)
                        diferencas += std::string("  ") + kNomes[item] + " on PostgreSQL:\n" + Listing(doPg) + "  on the embedded server:\n" +
                                      Listing(doEmb);
                }
            }
            const std::string autovacuumDurante = RunsBetween(autovacuumAntes, AutovacuumRuns(vigia));
            const long trabalhando = AutovacuumWorkers(vigia);
            PQfinish(vigia);

            std::printf("\nscale %g (best of %d, wall-clock ms; first: on a new session, warm: the same again on it)\n", scale, reps);
            std::printf("  %-18s %-6s %7s %11s %11s %11s %9s %9s\n", "query", "look", "rows", "postgres", "embedded", "pg floor", "pg/emb",
                        "pg/floor");
            for (int i = 0; i < kItens; ++i) {
                std::printf("  %-18s %-6s %7ld %11.2f %11.2f %11.2f %9.3f %9.3f%s\n", kNomes[i], "first", pg[i].linhas, pg[i].primeira * 1e3,
                            emb[i].primeira * 1e3, piso[i].primeira * 1e3, pg[i].primeira / emb[i].primeira, pg[i].primeira / piso[i].primeira,
                            pg[i].linhas == emb[i].linhas ? "" : "  (row counts differ from the embedded server's)");
                std::printf("  %-18s %-6s %7s %11.2f %11.2f %11.2f %9.3f %9.3f\n", "", "warm", "", pg[i].segunda * 1e3, emb[i].segunda * 1e3,
                            piso[i].segunda * 1e3, pg[i].segunda / emb[i].segunda, pg[i].segunda / piso[i].segunda);
            }
            std::printf("  (the floor's rows equal the module's on PostgreSQL to the cent; the embedded server's rows %s)\n",
                        diferencas.empty() ? "equal them too" : "differ, below");
            // The goals for PostgreSQL, on the chain's first look (the wait after a click).
            const Vez& cadeia = pg[kItens - 1];
            const double aoPiso = cadeia.primeira / piso[kItens - 1].primeira;
            const double aoEmbutido = cadeia.primeira / emb[kItens - 1].primeira;
            std::printf("  goals, chain on a first look: within 2x its floor: %.2f (%s); within 2x the embedded server: %.2f (%s)\n", aoPiso,
                        aoPiso <= 2 ? "met" : "not met", aoEmbutido, aoEmbutido <= 2 ? "met" : "not met");
            std::printf("  the keyed list of every warehouse on a new session: postgres %.2f ms, embedded %.2f ms\n", servidores[0].lista * 1e3,
                        servidores[1].lista * 1e3);
            if (autovacuumDurante.empty() && trabalhando == 0)
                std::printf("  autovacuum: none on the database during the timings\n");
            else
                std::printf("  autovacuum during the timings: %s%s%ld working at the end\n", autovacuumDurante.c_str(),
                            autovacuumDurante.empty() ? "" : "; ", trabalhando);
            if (!diferencas.empty())
                std::printf("  the rows that differ between the servers:\n%s", diferencas.c_str());
            std::fflush(stdout);
            if (keep)
                continue;
            PGconn* admin = server::pg::Connect(uri);
            server::pg::Exec(admin, "DROP DATABASE IF EXISTS " + dbName + " WITH (FORCE)");
            PQfinish(admin);
        }
    } catch (const std::exception& e) {
        std::cerr << "bench_postgres_queries: " << e.what() << "\n";
        status = 1;
    }
    if (ownCluster && keep) {
        std::cout << "\nthe cluster stays up with the databases: PGPASSFILE=" << state << "/pgpass psql '" << uri << "'\n"
                  << "  (stop it with: bash " << script << " stop " << state << ")\n";
    } else if (ownCluster) {
        std::system(("bash '" + script + "' stop '" + state + "' >/dev/null").c_str());
    }
    return status;
}
