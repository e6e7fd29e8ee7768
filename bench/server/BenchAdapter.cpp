// The statement adapter's cost.
//  1. Preparing the module's statements through the adapter (translation and
//     SQLite prepare) against preparing the already translated text.
//  2. A select that calls a stored routine once per row, over the demo data,
//     through the whole layer against the translated text run on SQLite.
//
//   bench_adapter [--cache DIR] [--scale N] [--reps N]
#include "bench/server/BenchDatabase.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "reports/balanco/BalancoQueries.h"
#include "server/Adapter.h"
#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/Session.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace korva;

namespace {

// Joins the lines with a newline between them and none at the end: "a" and "b" give "a\nb". The
// separator depends on the text gathered so far, so empty lines at the start add nothing.
std::string Junta(const std::vector<std::string>& linhas)
{
    std::string s;
    for (const auto& l : linhas)
        s += (s.empty() ? "" : "\n") + l;
    return s;
}

// A label for the printed table and the statement's text as it is before translation.
struct Instrucao {
    std::string nome;
    std::string texto;
};

// The three report queries come from the module's own class, so a change there is measured here
// too. The others are written out in place, from one-line selects to a delete and an insert, so
// that short texts are timed beside long ones.
std::vector<Instrucao> Instrucoes()
{
    return {
        {"Qr_Relatorio", Junta(balanco::TBalancoQueries::SqlRelatorio())},
        {"Qr_Estoque", Junta(balanco::TBalancoQueries::SqlEstoque())},
        {"Qr_Passivo", Junta(balanco::TBalancoQueries::SqlPassivo())},
        {"Q_Empresa", Junta({"select tmp.codigo_empresa", "   ,   tmp.razao_social", "   ,   tmp.descricao",
                             "  from (select codigo_empresa", "           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social",
                             "           ,    razao_social   descricao", "         from korva_fis.empresa",
                             "        where korva.permissao_empresa(empresa.codigo_empresa) = 1", "       ) tmp",
                             " order by tmp.codigo_empresa"})},
        {"NomeEmpresa", "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"},
        {"LogotipoEmpresa", "SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"},
        {"UsuarioBanco", "select user \"USER\" from dual"},
        {"EmpresaAtual", "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"},
        {"DataServidor", "SELECT SYSDATE \"Data\" FROM DUAL"},
        {"LimpaClausulaIn", "DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"},
        {"InsereClausulaIn", "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"},
    };
}

// Compiles one statement and discards it without running it, which is all that the first
// measurement is about. An error throws, so a statement that SQLite refuses ends the benchmark
// instead of being timed as a quick failure.
void Prepara(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
        throw Exception(std::string("prepare: ") + sqlite3_errmsg(db));
    sqlite3_finalize(st);
}

// Times three ways to a prepared statement: with the session's kept translation, with a new
// translation each time, and from text translated beforehand. All three prepare on the plain
// connection, so the differences between them come from obtaining the text and not from the
// connection.
void Preparo(server::Session& sessao, bench::ConexaoCrua& crua, int reps)
{
    const server::Catalog& catalogo = sessao.State().GetServer().GetCatalog();
    std::printf("\n1. prepare through the adapter vs. prepare of the translated text (best of %d rounds, CPU time)\n", reps);
    std::printf("  %-18s %7s %14s %14s %7s %14s %7s\n", "statement", "loops", "adapter us", "sqlite us", "ratio",
                "cached us", "ratio");
    double somaAdaptador = 0, somaCru = 0, somaCache = 0;
    for (const Instrucao& i : Instrucoes()) {
        // Translated once outside the clock, so that the floor pays for SQLite's prepare alone.
        const std::string traduzido = server::Translate(i.texto, catalogo).sql;
        // Long texts get fewer loops to keep the run short. The times are divided by the loop
        // count, so the columns compare all the same: 300 loops in 0.06 s come to 200 us each.
        const int voltas = i.texto.size() > 1000 ? 300 : 3000;
        // Larger than any real time, so the first round always replaces it.
        double adaptador = 1e300, cru = 1e300, cache = 1e300;
        for (int r = 0; r < reps; ++r) {
            // The session translates a text once and keeps it, as the module's
            // repeated statements meet it.
            double tc = bench::CpuSeconds();
            for (int v = 0; v < voltas; ++v)
                Prepara(crua.db, sessao.State().GetTranslation(i.texto)->sql);
            // The fastest round is kept, because disturbances from outside only add time. It also
            // keeps the session's first translation of a text from weighing on the result once
            // there is more than one round.
            cache = std::min(cache, (bench::CpuSeconds() - tc) / voltas);
            double t0 = bench::CpuSeconds();
            for (int v = 0; v < voltas; ++v)
                Prepara(crua.db, server::Translate(i.texto, catalogo).sql);
            adaptador = std::min(adaptador, (bench::CpuSeconds() - t0) / voltas);
            t0 = bench::CpuSeconds();
            for (int v = 0; v < voltas; ++v)
                Prepara(crua.db, traduzido);
            cru = std::min(cru, (bench::CpuSeconds() - t0) / voltas);
        }
        // The sums add up each statement's best time once, whatever its loop count.
        somaAdaptador += adaptador;
        somaCru += cru;
        somaCache += cache;
        std::printf("  %-18s %7d %14.2f %14.2f %7.3f %14.2f %7.3f\n", i.nome.c_str(), voltas, adaptador * 1e6, cru * 1e6,
                    adaptador / cru, cache * 1e6, cache / cru);
    }
    // These ratios divide the sums and do not average the lines above, so slow statements weigh
    // more. Two statements at 100 us against 50 and 10 us against 10 give 110/60, or 1.83, where
    // the mean of their ratios would be 1.50.
    std::printf("  %-18s %7s %14.2f %14.2f %7.3f %14.2f %7.3f   (goal under 1.2)\n", "all, one each", "", somaAdaptador * 1e6,
                somaCru * 1e6, somaAdaptador / somaCru, somaCache * 1e6, somaCache / somaCru);
}

// Runs one aggregate that calls the stored routine for every title, first through the query layer
// on the session and then as translated text on the plain connection. Both get the same date, so
// their totals can be compared as well as their times.
void RotinaPorLinha(server::Session& sessao, bench::ConexaoCrua& crua, int reps)
{
    const std::string texto = "select sum(korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :data_base)) total\n"
                              "  from korva_fin.titulo_receber t";
    // Read once and handed to both sides. Two separate readings could give the routine different
    // dates and so different totals.
    const double base = Date().value;
    db::Database banco("Data_Base");
    // Uses the handle of the session that is already open. Declared before the query, so it is
    // also destroyed after it.
    banco.AttachHandle(sessao.Handle());
    db::Query q;
    q.SetSQLText(texto);
    q.ParamByName("data_base").SetAsDateTime(TDateTime(base));

    const std::string traduzido = server::Translate(texto, sessao.State().GetServer().GetCatalog()).sql;
    sqlite3_stmt* st = nullptr;
    double camada = 1e300, cru = 1e300, totalCamada = 0, totalCru = 0;
    for (int r = 0; r < reps; ++r) {
        // The text and the parameter were set before the loop, so a round covers closing the last
        // result, opening again and fetching the value. Closing first makes Open run the statement
        // anew in every round.
        double t0 = bench::CpuSeconds();
        q.Close();
        q.Open();
        totalCamada = q.Fields(0).AsFloat();
        camada = std::min(camada, bench::CpuSeconds() - t0);

        t0 = bench::CpuSeconds();
        // The floor goes through the whole life of a statement inside the clock: prepare, bind,
        // one step and finalize. The aggregate has no GROUP BY and so yields exactly one row;
        // anything but SQLITE_ROW is an error.
        if (sqlite3_prepare_v2(crua.db, traduzido.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw Exception(std::string("prepare: ") + sqlite3_errmsg(crua.db));
        // SQLite numbers its parameters from 1, and :data_base is the only one in the text.
        sqlite3_bind_double(st, 1, base);
        if (sqlite3_step(st) != SQLITE_ROW)
            throw Exception(std::string("step: ") + sqlite3_errmsg(crua.db));
        totalCru = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        cru = std::min(cru, bench::CpuSeconds() - t0);
    }
    // Counted after the timed rounds, for the heading only.
    long titulos = 0;
    {
        db::Query n;
        n.SetSQLText("select count(*) from korva_fin.titulo_receber");
        n.Open();
        titulos = static_cast<long>(n.Fields(0).AsFloat());
    }
    std::printf("\n2. sum of valor_atualizado over %ld receivable titles (best of %d, CPU time)\n", titulos, reps);
    // The totals are those of the last round and are compared exactly, without a tolerance. A
    // difference in the last bit is enough to print the warning, as it means that the two sides
    // did not do the same arithmetic.
    std::printf("  layer %10.2f ms   sqlite %10.2f ms   ratio %6.3f   (goal under 1.1)%s\n", camada * 1e3, cru * 1e3, camada / cru,
                totalCamada == totalCru ? "" : "   (totals differ!)");
}

} // namespace

int main(int argc, char** argv)
{
    // The drivers are registered before anything opens a session or a query.
    korva::server::RegisterServerDrivers();
    std::string cache;
    double escala = 100;
    int reps = 3;
    // An option counts only when a value follows it. An unknown word, or an option left last
    // without its value, prints the usage and returns 2.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cache" && i + 1 < argc) cache = argv[++i];
        else if (a == "--scale" && i + 1 < argc) escala = std::stod(argv[++i]);
        else if (a == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        else {
            std::cerr << "usage: bench_adapter [--cache DIR] [--scale N] [--reps N]\n";
            return 2;
        }
    }
    try {
        const std::string pasta = bench::DemoFolder(escala, cache);
        auto sessao = bench::DemoSession(pasta);
        // Built from the session, whose user and formats it takes over, so the session has to be
        // logged in first. It is also destroyed before the session.
        bench::ConexaoCrua crua(*sessao);
        std::printf("database: %s (scale %g)\n", pasta.c_str(), escala);
        Preparo(*sessao, crua, reps);
        RotinaPorLinha(*sessao, crua, reps);
    } catch (const std::exception& e) {
        std::cerr << "bench_adapter: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
