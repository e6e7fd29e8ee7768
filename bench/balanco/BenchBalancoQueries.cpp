// How the balance sheet's three queries cost through the module's layer
// (connection, parameters, statement adapter, session cursor, row cache)
// against the same translated statements run straight on SQLite in the same
// process, and how their cost grows with the data.
//
//   bench_balanco_queries [--cache DIR] [--scales 1,10,100] [--reps N] [--plans]
#include "bench/server/BenchDatabase.h"

#include "data/RotinasBanco.h"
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
#include <map>
#include <string>
#include <vector>

using namespace korva;

namespace {

struct Medida {
    std::string consulta;
    long linhas = 0;
    long linhasCru = 0;
    double camada = 1e300; // best of the repetitions, CPU seconds
    double cru = 1e300;
    double parede = 1e300; // the layer's best wall-clock time
};

long AbreEPercorre(db::Query& q)
{
    q.Close();
    q.Open();
    long n = 0;
    for (; !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            (void)q.CurrentValue(i);
        ++n;
    }
    return n;
}

long RodaCru(sqlite3* db, const std::string& sql, const std::map<std::string, double>& valores)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw Exception(std::string("prepare: ") + sqlite3_errmsg(db));
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        std::string nome = sqlite3_bind_parameter_name(st, i) + 1;
        std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        sqlite3_bind_double(st, i, valores.at(nome));
    }
    long n = 0;
    int rc;
    const int colunas = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < colunas; ++i)
            (void)sqlite3_column_value(st, i);
        ++n;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw Exception(std::string("step: ") + sqlite3_errmsg(db));
    return n;
}

std::vector<double> Escalas(const std::string& texto)
{
    std::vector<double> v;
    std::size_t i = 0;
    while (i <= texto.size()) {
        const std::size_t virgula = std::min(texto.find(',', i), texto.size());
        v.push_back(std::stod(texto.substr(i, virgula - i)));
        i = virgula + 1;
    }
    return v;
}

void MostraPlano(sqlite3* db, const std::string& nome, const std::string& sql)
{
    std::printf("\n-- %s\n%s\n", nome.c_str(), sql.c_str());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw Exception(std::string("prepare: ") + sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
        std::printf("  %3d %3d  %s\n", sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

bool gPlanos = false;

std::vector<Medida> MedeEscala(double escala, const std::string& cache, int reps)
{
    const std::string pasta = bench::DemoFolder(escala, cache);
    auto sessao = bench::DemoSession(pasta);
    db::Database banco("Data_Base");
    banco.AttachHandle(sessao->Handle());

    // Every warehouse is chosen.
    data::LimpaClausulaIn(1);
    {
        db::Query q;
        q.SetSQL({"select codigo_almoxarifado from korva_mat.almoxarifado order by codigo_almoxarifado"});
        for (q.Open(); !q.Eof(); q.Next())
            data::InsereClausulaIn(1, Variant(q.Fields(0).AsInteger()));
    }
    bench::ConexaoCrua crua(*sessao);
    char* erro = nullptr;
    if (sqlite3_exec(crua.db, "INSERT INTO temp.clausula_in (chave, numero) SELECT 1, codigo_almoxarifado FROM korva_mat.almoxarifado",
                     nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string t = erro ? erro : "?";
        sqlite3_free(erro);
        throw Exception(t);
    }

    const double hoje = Date().value;
    balanco::BalancoParametros p;
    p.dataInicial = TDateTime(hoje - 400);
    p.dataFinal = TDateTime(hoje);
    p.dataBase = TDateTime(hoje);
    const std::map<std::string, double> valores = {
        {"CODIGO_EMPRESA", 0}, {"CODIGO_EMPRESA_LOCAL", 0}, {"DATA_INICIAL", hoje - 400}, {"DATA_FINAL", hoje},
        {"DATA_BASE", hoje}, {"OCULTAR_SALDO_ZERO", 0}, {"TOTAL_ATIVO_RECEBER", 1000}, {"TOTAL_ATIVO", 1000}};

    balanco::TBalancoQueries consultas;
    consultas.Qr_Relatorio.AfterOpen = nullptr; // each query is timed on its own
    auto liga = [&](db::Query& q) {
        for (int i = 0; i < q.GetParams().Count(); ++i) {
            db::Param& par = q.GetParams()[i];
            std::string nome = par.Name();
            std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (nome.rfind("DATA_", 0) == 0)
                par.SetAsDateTime(TDateTime(valores.at(nome)));
            else if (nome == "OCULTAR_SALDO_ZERO")
                par.SetAsInteger(0);
            else
                par.SetAsFloat(valores.at(nome));
        }
    };
    const std::pair<const char*, db::Query*> lista[] = {
        {"Qr_Relatorio", &consultas.Qr_Relatorio}, {"Qr_Estoque", &consultas.Qr_Estoque}, {"Qr_Passivo", &consultas.Qr_Passivo}};

    std::vector<Medida> medidas;
    for (const auto& [nome, q] : lista) {
        Medida m;
        m.consulta = nome;
        liga(*q);
        const std::string traduzido = server::Translate(q->SQLText(), sessao->State().GetServer().GetCatalog()).sql;
        if (gPlanos) {
            MostraPlano(crua.db, nome, traduzido);
            continue;
        }
        for (int r = 0; r < reps; ++r) {
            // Alternate the two so that cache warmth favours neither.
            double t0 = bench::CpuSeconds();
            const double w0 = bench::Seconds();
            m.linhas = AbreEPercorre(*q);
            m.camada = std::min(m.camada, bench::CpuSeconds() - t0);
            m.parede = std::min(m.parede, bench::Seconds() - w0);
            q->Close();
            t0 = bench::CpuSeconds();
            m.linhasCru = RodaCru(crua.db, traduzido, valores);
            m.cru = std::min(m.cru, bench::CpuSeconds() - t0);
            if (r == 0 && m.camada > 20) // a long query needs no second sample
                break;
        }
        medidas.push_back(m);
    }

    if (gPlanos)
        return medidas;
    // The three in their chain, as the window runs them.
    balanco::TBalancoQueries encadeadas;
    encadeadas.Parametros = [&p] { return p; };
    Medida total;
    total.consulta = "Abre (chain of 3)";
    const double t0 = bench::CpuSeconds();
    const double w0 = bench::Seconds();
    encadeadas.Abre();
    total.linhas = encadeadas.Qr_Relatorio.RecordCount() + encadeadas.Qr_Estoque.RecordCount() + encadeadas.Qr_Passivo.RecordCount();
    total.camada = bench::CpuSeconds() - t0;
    total.parede = bench::Seconds() - w0;
    total.cru = medidas[0].cru + medidas[1].cru + medidas[2].cru;
    total.linhasCru = medidas[0].linhasCru + medidas[1].linhasCru + medidas[2].linhasCru;
    if (!gPlanos)
        medidas.push_back(total);
    return medidas;
}

} // namespace

int main(int argc, char** argv)
{
    korva::server::RegisterEmbeddedDriver();
    std::string cache, escalas = "1,10,100";
    int reps = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cache" && i + 1 < argc) cache = argv[++i];
        else if (a == "--scales" && i + 1 < argc) escalas = argv[++i];
        else if (a == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--plans") gPlanos = true; // prints the translated statements and their plans instead
        else {
            std::cerr << "usage: bench_balanco_queries [--cache DIR] [--scales 1,10,100] [--reps N] [--plans]\n";
            return 2;
        }
    }
    try {
        std::map<double, std::vector<Medida>> todas;
        for (double e : Escalas(escalas)) {
            todas[e] = MedeEscala(e, cache, reps);
            if (gPlanos)
                continue;
            std::printf("\nscale %g (best of %d; CPU ms of this thread, and the layer's wall-clock ms)\n", e, reps);
            std::printf("  %-18s %9s %12s %12s %7s %12s\n", "query", "rows", "layer ms", "sqlite ms", "ratio", "layer wall");
            for (const Medida& m : todas[e]) {
                std::printf("  %-18s %9ld %12.2f %12.2f %7.3f %12.2f%s\n", m.consulta.c_str(), m.linhas, m.camada * 1e3, m.cru * 1e3,
                            m.camada / m.cru, m.parede * 1e3, m.linhas == m.linhasCru ? "" : "  (row counts differ!)");
            }
            std::fflush(stdout);
        }
        if (todas.size() > 1 && !gPlanos) {
            std::printf("\ngrowth: layer CPU ms per unit of scale (flat or falling = linear or better)\n");
            std::printf("  %-18s", "query");
            for (const auto& [e, _] : todas)
                std::printf(" %12s", ("x" + std::to_string(static_cast<long>(e))).c_str());
            std::printf("\n");
            for (std::size_t i = 0; i < 4; ++i) {
                std::printf("  %-18s", todas.begin()->second[i].consulta.c_str());
                for (const auto& [e, m] : todas)
                    std::printf(" %12.3f", m[i].camada * 1e3 / e);
                std::printf("\n");
            }
        }
    } catch (const std::exception& ex) {
        std::cerr << "bench_balanco_queries: " << ex.what() << "\n";
        return 1;
    }
    return 0;
}
