// How the balance sheet's three queries cost through the module's layer
// (connection, parameters, statement adapter, session cursor, row cache)
// against the same translated statements run straight on SQLite in the same
// process, against a set-based floor (hand-written SQL on plain SQLite that
// computes the same rows with joins and grouped sums instead of per-row
// routine calls; its rows must equal the module's to the cent before any
// ratio prints), and how their cost grows with the data.
//
//   bench_balanco_queries [--cache DIR] [--scales 1,10,100] [--reps N] [--plans] [--paths] [--costs]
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
#include "server/SessionCore.h"
#include "server/routines/RoutineCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace korva;

namespace {

using bench::Cents;
using bench::RowsToTheCent;
using bench::RowTexts;

struct Medida {
    std::string consulta;
    long linhas = 0;
    long linhasCru = 0;
    double camada = 1e300; // best of the repetitions, CPU seconds
    double cru = 1e300;
    double piso = 1e300;   // the set-based floor
    double parede = 1e300; // the layer's best wall-clock time
};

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

// The first column of a statement's first row, parameters bound by name.
double Contagem(sqlite3* db, const std::string& sql, const std::map<std::string, double>& valores)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw Exception(std::string("prepare: ") + sqlite3_errmsg(db));
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        sqlite3_bind_double(st, i, valores.at(sqlite3_bind_parameter_name(st, i) + 1));
    const double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

// Runs a floor statement: numbers bound by name, the user as text.
RowTexts RodaPiso(sqlite3* db, const std::string& sql, const std::map<std::string, double>& valores, const std::string& usuario)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw Exception(std::string("prepare floor: ") + sqlite3_errmsg(db));
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        const std::string nome = sqlite3_bind_parameter_name(st, i) + 1;
        if (nome == "USUARIO")
            sqlite3_bind_text(st, i, usuario.c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_double(st, i, valores.at(nome));
    }
    RowTexts out;
    int rc;
    const int colunas = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string linha;
        for (int i = 0; i < colunas; ++i) {
            const int t = sqlite3_column_type(st, i);
            linha += (i ? "\t" : "");
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                linha += Cents(sqlite3_column_double(st, i));
            else if (t == SQLITE_TEXT)
                linha += reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        }
        out.push_back(linha);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw Exception(std::string("step floor: ") + sqlite3_errmsg(db));
    std::sort(out.begin(), out.end());
    return out;
}

// --- the set-based floor ------------------------------------------------------
// The same rows as the three queries for the parameters the benchmark binds,
// computed the way SQLite computes sets fastest: each large table read once
// in key order, and what is summed per key read from a covering index in the
// same key order (the correlated sums below walk their index forwards as the
// outer read does, so SQLite runs them as a merge, not as random descents),
// small tables looked up. No temp B-tree is built for the large tables (see
// --plans).

// Company filter of the queries: the parameter, or under 0 the companies the
// user has rights to (a row whose column is empty never matches), as one list
// read once per statement.
std::string FiltroEmpresa(const std::string& coluna)
{
    return "(coalesce(:CODIGO_EMPRESA, 0) <> 0 AND " + coluna + " = :CODIGO_EMPRESA OR coalesce(:CODIGO_EMPRESA, 0) = 0 AND " + coluna +
           " IN (SELECT r.codigo_empresa FROM korva.usuario_empresa r WHERE r.usuario = :USUARIO))";
}

// Receivables open at the base date with their updated value (valor), as
// korva_fin.pkg_titulo_receber.valor_atualizado computes it: the titles in
// key order (the table's order), each with its receipts from the covering
// index in that same order.
std::string TitulosReceber(const std::string& origens, const std::string& colunas, const std::string& juncoes, const std::string& filtro)
{
    // Materialized once (an append, no index): inlined, SQLite would run the
    // receipts' sum again for every use of the open amount in the formula.
    return "WITH a AS MATERIALIZED ("
           "        SELECT t.valor_titulo - coalesce((SELECT sum(r.valor) FROM korva_fin.recebimento_titulo r"
           "                                           WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber"
           "                                             AND r.data <= :DATA_BASE), 0) aberto,"
           "               t.data_vencimento venc, t.percentual_juros_mes juros, t.codigo_empenho"
           "          FROM korva_fin.titulo_receber t NOT INDEXED"
           "          JOIN korva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo"
           "         WHERE t.origem IN (" + origens + ")"
           "           AND (t.data_baixa IS NULL OR t.data_baixa > :DATA_BASE)"
           "           AND t.codigo_empresa_local = CASE WHEN :CODIGO_EMPRESA_LOCAL = 0 THEN t.codigo_empresa_local ELSE :CODIGO_EMPRESA_LOCAL END"
           "           AND t.data_emissao BETWEEN :DATA_INICIAL AND :DATA_FINAL"
           "           AND " + FiltroEmpresa("t.codigo_empresa") + ")"
           " SELECT round(CASE WHEN a.venc IS NOT NULL AND a.juros IS NOT NULL AND :DATA_BASE > a.venc"
           "                  THEN a.aberto + a.aberto * a.juros / 100.0 * CAST(:DATA_BASE - a.venc AS INTEGER) / 30.0"
           "                  ELSE a.aberto END, 2) valor" + colunas +
           "  FROM a " + juncoes + " WHERE a.aberto IS NOT NULL" + filtro;
}

std::string PisoRelatorio()
{
    return "WITH receber AS (SELECT coalesce(sum(valor), 0) valor FROM (" + TitulosReceber("'F', 'O'", "", "", "") + ") WHERE valor <> 0),"
           " conta AS (SELECT c.numero_conta || CASE WHEN c.digito IS NULL THEN '' ELSE '-' || c.digito END numero_conta,"
           "                  c.nome descricao_conta, b.codigo_banco, b.nome nome_banco,"
           "                  coalesce(c.saldo_inicial, 0)"
           "                  + coalesce((SELECT sum(coalesce(sc.valor_credito, 0) - coalesce(sc.valor_debito, 0)) FROM korva_fin.saldo_conta sc"
           "                               WHERE sc.sequencial_conta_corrente = c.sequencial_conta_corrente"
           "                                 AND sc.data < CAST(:DATA_FINAL AS INTEGER)), 0)"
           "                  - coalesce(dia.deb, 0) + coalesce(dia.cred, 0) saldo_conta"
           "             FROM korva_fin.conta_corrente c"
           "             JOIN korva_fin.agencia a ON a.sequencial_agencia = c.sequencial_agencia"
           "             JOIN korva_fin.banco b ON b.codigo_banco = a.codigo_banco"
           "             LEFT JOIN (SELECT sequencial_conta_corrente seq, sum(valor_debito) deb, sum(valor_credito) cred FROM korva_fin.saldo_conta"
           "                         WHERE sequencial_conta_corrente > 0 AND data = :DATA_FINAL GROUP BY sequencial_conta_corrente) dia"
           "               ON dia.seq = c.sequencial_conta_corrente"
           "            WHERE c.ativa = 'S' AND c.incide_fluxo = 1 AND " + FiltroEmpresa("c.codigo_empresa") + "),"
           " movimento AS (SELECT NULL numero_conta, 'CONTAS A RECEBER' descricao, NULL descricao_conta, ' ' descricao_conta_numero_conta,"
           "                      NULL codigo_banco, NULL nome_banco, valor valor_total, 0 saldo_total_conta, 0 ordem FROM receber"
           "               UNION ALL"
           "               SELECT numero_conta, NULL, descricao_conta, numero_conta || ' ' || descricao_conta, codigo_banco, nome_banco,"
           "                      saldo_conta, sum(saldo_conta) OVER (), 1 FROM conta)"
           " SELECT *, sum(valor_total) OVER () saldo_total FROM movimento"
           "  WHERE :OCULTAR_SALDO_ZERO = 0 OR (:OCULTAR_SALDO_ZERO = 1 AND valor_total > 0)";
}

// The stock is driven by the movements summed per (material, warehouse) in
// their index's order; a pair without movements or without a cost values 0,
// so only pairs with movements need their stock row, material and cost. The
// warehouses chosen and allowed are a list of a few rows made once; the
// CROSS JOINs keep the movements' read outermost.
std::string PisoEstoque()
{
    return "WITH al AS MATERIALIZED (SELECT codigo_almoxarifado a, codigo_empresa FROM korva_mat.almoxarifado"
           "                          WHERE codigo_almoxarifado IN (SELECT numero FROM temp.clausula_in WHERE chave = 1)"
           "                            AND " + FiltroEmpresa("codigo_empresa") + "),"
           " estoque AS (SELECT round(coalesce((SELECT c.custo_medio FROM korva_mat.custo_material c"
           "                                     WHERE c.codigo_material = qtd.m AND c.codigo_empresa = al.codigo_empresa"
           "                                       AND c.data <= :DATA_FINAL ORDER BY c.data DESC, c.custo_medio DESC LIMIT 1)"
           "                                    * qtd.q, 0), 6) valor"
           "               FROM (SELECT codigo_material m, codigo_almoxarifado a, sum(quantidade) q FROM korva_mat.movimento_estoque"
           "                      WHERE data <= :DATA_FINAL GROUP BY codigo_material, codigo_almoxarifado) qtd"
           "               CROSS JOIN al ON al.a = qtd.a"
           "               CROSS JOIN korva_mat.estoque es ON es.codigo_almoxarifado = qtd.a AND es.codigo_material = qtd.m"
           "               CROSS JOIN korva_mat.material m INDEXED BY material_grupo ON m.codigo_material = qtd.m"
           "               CROSS JOIN korva_mat.familia f ON f.codigo_familia = m.codigo_familia"
           "               CROSS JOIN korva_mat.grupo g ON g.codigo_familia = f.codigo_familia AND g.codigo_grupo = m.codigo_grupo"
           "              WHERE m.aplicacao_direta <> 1),"
           " receber AS (SELECT * FROM (" + TitulosReceber("'D', 'T'", ", cc.descricao, cc.conta",
                                           " JOIN korva_ger.empenho emp ON emp.codigo_empenho = a.codigo_empenho"
                                           " JOIN korva_ger.grupo_empenho ge ON ge.codigo_grupo_empenho = emp.codigo_grupo_empenho"
                                           " LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = emp.codigo_conta_contabil",
                                           " AND coalesce(ge.tipo, 'R') = 'A'") + ")),"
           " ativo AS (SELECT 'ESTOQUE' descricao, NULL descricao_conta, coalesce(sum(valor), 0) valor, 0 ordem,"
           "                  :TOTAL_ATIVO_RECEBER total_ativo, NULL conta FROM estoque"
           "           UNION ALL"
           "           SELECT NULL, descricao, sum(valor), 1, 0, conta FROM receber WHERE valor > 0 GROUP BY descricao, conta)"
           " SELECT descricao, descricao_conta, valor, ordem, total_ativo, sum(valor) OVER () + sum(total_ativo) OVER () total_geral_ativo, conta"
           "   FROM ativo";
}

// Payables in key order (the table's), each with its payments from the
// covering index in that same order.
std::string PisoPassivo()
{
    return "WITH tit AS (SELECT t.sequencial_titulo_pagar seq, t.origem,"
           "                    round(t.valor_titulo - coalesce((SELECT sum(pg.valor) FROM korva_fin.pagamento_titulo pg"
           "                                                      WHERE pg.sequencial_titulo_pagar = t.sequencial_titulo_pagar"
           "                                                        AND pg.data <= :DATA_BASE), 0), 2) valor"
           "               FROM korva_fin.titulo_pagar t NOT INDEXED"
           "              WHERE (t.data_baixa > :DATA_BASE OR t.data_baixa IS NULL)"
           "                AND t.codigo_empresa_local = CASE WHEN :CODIGO_EMPRESA_LOCAL = 0 THEN t.codigo_empresa_local ELSE :CODIGO_EMPRESA_LOCAL END"
           "                AND t.sequencial_titulo_pagar > 0"
           "                AND t.data_emissao BETWEEN :DATA_INICIAL AND :DATA_FINAL"
           "                AND " + FiltroEmpresa("t.codigo_empresa") + "),"
           " entrada AS (SELECT 'CONTAS A PAGAR' descricao, NULL descricao_conta, tit.valor, 0 ordem, NULL conta"
           "               FROM tit LEFT JOIN korva_fin.custo_titulo_pagar ctp ON ctp.sequencial_titulo_pagar = tit.seq"
           "              WHERE tit.origem IN ('M', 'O')"
           "             UNION ALL SELECT 'CONTAS A PAGAR', NULL, 0, 0, NULL"
           "             UNION ALL"
           "             SELECT NULL, cc.descricao, tit.valor, 1, cc.conta"
           "               FROM tit"
           "               CROSS JOIN korva_fin.custo_titulo_pagar ctp ON ctp.sequencial_titulo_pagar = tit.seq"
           "               JOIN korva_ger.empenho emp ON emp.codigo_empenho = ctp.codigo_empenho"
           "               JOIN korva_ger.grupo_empenho ge ON ge.codigo_grupo_empenho = emp.codigo_grupo_empenho"
           "               LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = emp.codigo_conta_contabil"
           "              WHERE tit.origem IN ('D', 'T') AND coalesce(ge.tipo, 'R') = 'P'),"
           " grupo AS (SELECT descricao, descricao_conta, sum(valor) valor, ordem, conta FROM entrada"
           "            GROUP BY descricao, descricao_conta, ordem, conta),"
           " passivo AS (SELECT descricao, descricao_conta, coalesce(valor, 0) valor, ordem,"
           "                    coalesce(sum(valor) OVER (), 0) total_passivo, conta FROM grupo)"
           " SELECT descricao, descricao_conta, valor, ordem, total_passivo, coalesce(:TOTAL_ATIVO, 0) - total_passivo,"
           "        abs(coalesce(:TOTAL_ATIVO, 0) - total_passivo), conta FROM passivo";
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
std::map<double, double> gDeNovo; // scale -> CPU ms of the chain's second look

// Every row of the tables the chain's figures come from, read once in file
// order with nothing else done: no statement over them can cost less, and
// what this gains per unit of scale is what the larger files cost a read
// with no index descents (the floor's and the chain's descents cost more).
const char* const kLeitura =
    "SELECT (SELECT sum(valor_titulo) FROM korva_fin.titulo_receber NOT INDEXED)"
    "     + (SELECT sum(valor) FROM korva_fin.recebimento_titulo NOT INDEXED)"
    "     + (SELECT sum(valor_titulo) FROM korva_fin.titulo_pagar NOT INDEXED)"
    "     + (SELECT sum(valor) FROM korva_fin.pagamento_titulo NOT INDEXED)"
    "     + (SELECT sum(codigo_material) FROM korva_mat.estoque NOT INDEXED)"
    "     + (SELECT sum(quantidade) FROM korva_mat.movimento_estoque NOT INDEXED)"
    "     + (SELECT sum(custo_medio) FROM korva_mat.custo_material NOT INDEXED)"
    "     + (SELECT sum(codigo_grupo) FROM korva_mat.material NOT INDEXED)";
bool gCaminhos = false;
bool gCustos = false;

// The window's choices every run makes: the last 400 days, base date today,
// every company (the parameters as the window passes them, and by name for
// the statements run straight on SQLite).
struct Janela {
    double hoje = Date().value;
    balanco::BalancoParametros p = [this] {
        balanco::BalancoParametros q;
        q.dataInicial = TDateTime(hoje - 400);
        q.dataFinal = TDateTime(hoje);
        q.dataBase = TDateTime(hoje);
        return q;
    }();
    std::map<std::string, double> valores = {
        {"CODIGO_EMPRESA", 0}, {"CODIGO_EMPRESA_LOCAL", 0}, {"DATA_INICIAL", hoje - 400}, {"DATA_FINAL", hoje},
        {"DATA_BASE", hoje}, {"OCULTAR_SALDO_ZERO", 0}, {"TOTAL_ATIVO_RECEBER", 1000}, {"TOTAL_ATIVO", 1000}};
};

// Every warehouse is chosen, on the session the database layer is attached
// to and on its plain connection.
void EscolheTodos(bench::ConexaoCrua& crua)
{
    data::LimpaClausulaIn(1);
    {
        db::Query q;
        q.SetSQL({"select codigo_almoxarifado from korva_mat.almoxarifado order by codigo_almoxarifado"});
        for (q.Open(); !q.Eof(); q.Next())
            data::InsereClausulaIn(1, Variant(q.Fields(0).AsInteger()));
    }
    char* erro = nullptr;
    if (sqlite3_exec(crua.db, "INSERT INTO temp.clausula_in (chave, numero) SELECT 1, codigo_almoxarifado FROM korva_mat.almoxarifado",
                     nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string t = erro ? erro : "?";
        sqlite3_free(erro);
        throw Exception(t);
    }
}

std::vector<Medida> MedeEscala(double escala, const std::string& cache, int reps)
{
    const std::string pasta = bench::DemoFolder(escala, cache);
    auto sessao = bench::DemoSession(pasta);
    db::Database banco("Data_Base");
    banco.AttachHandle(sessao->Handle());

    bench::ConexaoCrua crua(*sessao);
    EscolheTodos(crua);
    const Janela janela;
    const balanco::BalancoParametros& p = janela.p;
    const std::map<std::string, double>& valores = janela.valores;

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
    struct Item {
        const char* nome;
        db::Query* q;
        std::string piso;
    };
    const Item lista[] = {{"Qr_Relatorio", &consultas.Qr_Relatorio, PisoRelatorio()},
                          {"Qr_Estoque", &consultas.Qr_Estoque, PisoEstoque()},
                          {"Qr_Passivo", &consultas.Qr_Passivo, PisoPassivo()}};
    const std::string usuario = sessao->State().User();

    if (gCustos) {
        // What each routine's two ways cost at this scale: the pass alone (a
        // statement of two calls), every stock row or title call by call,
        // and the same from the pass. The calls' threshold in rows of the
        // pass (kRowsPerCall) comes from these: a pass pays after P / (c - l)
        // calls.
        struct Rotina {
            const char* nome;
            const char* duasChamadas;
            const char* todas;
        };
        const Rotina rotinas[] = {
            {"estoque_atual", "SELECT korva_r_estoque_atual_almoxarifado(1, 1, :DATA_FINAL) + korva_r_estoque_atual_almoxarifado(2, 1, :DATA_FINAL)",
             "SELECT count(*), sum(korva_r_estoque_atual_almoxarifado(es.codigo_material, es.codigo_almoxarifado, :DATA_FINAL)) FROM korva_mat.estoque es"},
            {"custo_medio", "SELECT korva_r_custo_medio(1, :DATA_FINAL, 1) + korva_r_custo_medio(2, :DATA_FINAL, 1)",
             "SELECT count(*), sum(korva_r_custo_medio(es.codigo_material, :DATA_FINAL, al.codigo_empresa)) FROM korva_mat.estoque es "
             "JOIN korva_mat.almoxarifado al ON al.codigo_almoxarifado = es.codigo_almoxarifado"},
            {"valor_atualizado", "SELECT korva_r_valor_atualizado(1, :DATA_BASE) + korva_r_valor_atualizado(2, :DATA_BASE)",
             "SELECT count(*), sum(korva_r_valor_atualizado(t.sequencial_titulo_receber, :DATA_BASE)) FROM korva_fin.titulo_receber t "
             "INDEXED BY titulo_receber_periodo WHERE t.data_emissao > 0"},
            {"valor_aberto", "SELECT korva_r_valor_aberto(1, :DATA_BASE) + korva_r_valor_aberto(2, :DATA_BASE)",
             "SELECT count(*), sum(korva_r_valor_aberto(t.sequencial_titulo_pagar, :DATA_BASE)) FROM korva_fin.titulo_pagar t "
             "INDEXED BY titulo_pagar_periodo WHERE t.data_emissao > 0"},
        };
        server::SessionCore& estado = sessao->State();
        auto tempo = [&](const char* sql, std::int64_t depois) {
            estado.Routines().Policy().SetCallsBeforeRead(depois);
            double melhor = 1e300;
            for (int r = 0; r < std::max(reps, 3); ++r) {
                estado.Routines().ForgetPasses();
                const double t0 = bench::CpuSeconds();
                (void)RodaCru(estado.Db(), sql, valores);
                melhor = std::min(melhor, bench::CpuSeconds() - t0);
            }
            return melhor * 1e3;
        };
        std::printf("\nscale %g: the routines' costs (CPU, best of %d)\n  %-18s %9s %10s %10s %8s %10s %8s %12s\n", escala, std::max(reps, 3),
                    "routine", "calls", "pass ms", "calls ms", "c us", "pass+all", "l us", "pays after");
        for (const Rotina& r : rotinas) {
            const double n = Contagem(estado.Db(), r.todas, valores);
            const double passe = tempo(r.duasChamadas, 0);
            const double chamadas = tempo(r.todas, std::numeric_limits<std::int64_t>::max());
            const double doPasse = tempo(r.todas, 0);
            const double c = chamadas / n * 1e3, l = (doPasse - passe) / n * 1e3;
            std::printf("  %-18s %9.0f %10.1f %10.1f %8.2f %10.1f %8.2f %12.0f\n", r.nome, n, passe, chamadas, c, doPasse, l,
                        c > l ? passe * 1e3 / (c - l) : 0.0);
        }
        estado.Routines().Policy().SetCallsBeforeRead(std::nullopt);
        // The group reads (kRowsPerCall sets their thresholds too).
        const struct {
            const char* rotina;
            const char* indice;
            const char* grupo;
        } grupos[] = {{"estoque_atual", "movimento_estoque_almoxarifado", "warehouse"}, {"custo_medio", "custo_material_empresa", "company"}};
        for (const auto& g : grupos)
            if (estado.Routines().HasIndex("korva_mat", g.indice))
                std::printf("  (%s reads %s by %s here: its pass is one %s's read, its pass+all reads each in turn,\n"
                            "   and its threshold is per %s; the pass over every key serves databases without the index %s)\n",
                            g.rotina, g.grupo, g.grupo, g.grupo, g.grupo, g.indice);
        return {};
    }
    std::vector<Medida> medidas;
    for (const auto& [nome, q, piso] : lista) {
        Medida m;
        m.consulta = nome;
        liga(*q);
        const std::string traduzido = server::Translate(q->SQLText(), sessao->State().GetServer().GetCatalog()).sql;
        if (gPlanos) {
            MostraPlano(crua.db, nome, traduzido);
            MostraPlano(crua.db, std::string(nome) + " floor", piso);
            continue;
        }
        // The floor counts only when it computes the module's rows.
        q->Close();
        q->Open();
        const RowTexts esperadas = RowsToTheCent(*q);
        q->Close();
        const RowTexts doPiso = RodaPiso(crua.db, piso, valores, usuario);
        if (doPiso != esperadas) {
            std::string texto = std::string("the floor's rows differ from ") + nome + "'s\n  module:\n";
            for (const auto& l : esperadas)
                texto += "    " + l + "\n";
            texto += "  floor:\n";
            for (const auto& l : doPiso)
                texto += "    " + l + "\n";
            throw Exception(texto);
        }
        for (int r = 0; r < reps; ++r) {
            // Alternate the two so that cache warmth favours neither.
            sessao->State().Routines().ForgetPasses();
            crua.Core().Routines().ForgetPasses();
            double t0 = bench::CpuSeconds();
            const double w0 = bench::Seconds();
            m.linhas = bench::OpenAndReadAll(*q);
            m.camada = std::min(m.camada, bench::CpuSeconds() - t0);
            m.parede = std::min(m.parede, bench::Seconds() - w0);
            q->Close();
            t0 = bench::CpuSeconds();
            m.linhasCru = RodaCru(crua.db, traduzido, valores);
            m.cru = std::min(m.cru, bench::CpuSeconds() - t0);
            t0 = bench::CpuSeconds();
            (void)RodaPiso(crua.db, piso, valores, usuario);
            m.piso = std::min(m.piso, bench::CpuSeconds() - t0);
            if (r == 0 && m.camada > 20) // a long query needs no second sample
                break;
        }
        medidas.push_back(m);
    }

    if (gPlanos)
        return medidas;
    if (gCaminhos) {
        // What each way of answering the routines costs on its own: every
        // call by itself, and every routine from its pass from the first call.
        std::printf("\nscale %g: the routines' two ways (CPU ms, best of %d)\n  %-18s %12s %12s %12s\n", escala, reps, "query",
                    "as chosen", "call by call", "from passes");
        for (std::size_t i = 0; i < 3; ++i) {
            double porCaminho[2] = {1e300, 1e300};
            for (int c = 0; c < 2; ++c) {
                sessao->State().Routines().Policy().SetCallsBeforeRead(c == 0 ? std::numeric_limits<std::int64_t>::max() : 0);
                for (int r = 0; r < reps; ++r) {
                    sessao->State().Routines().ForgetPasses();
                    const double t0 = bench::CpuSeconds();
                    (void)bench::OpenAndReadAll(*lista[i].q);
                    porCaminho[c] = std::min(porCaminho[c], bench::CpuSeconds() - t0);
                    lista[i].q->Close();
                }
            }
            sessao->State().Routines().Policy().SetCallsBeforeRead(std::nullopt);
            std::printf("  %-18s %12.2f %12.2f %12.2f\n", lista[i].nome, medidas[i].camada * 1e3, porCaminho[0] * 1e3, porCaminho[1] * 1e3);
        }
    }
    // The three in their chain, as the window runs them.
    balanco::TBalancoQueries encadeadas;
    encadeadas.Parametros = [&p] { return p; };
    Medida total;
    total.consulta = "Abre (chain of 3)";
    for (int r = 0; r < reps; ++r) {
        sessao->State().Routines().ForgetPasses();
        const double t0 = bench::CpuSeconds();
        const double w0 = bench::Seconds();
        encadeadas.Abre();
        total.linhas = encadeadas.Qr_Relatorio.RecordCount() + encadeadas.Qr_Estoque.RecordCount() + encadeadas.Qr_Passivo.RecordCount();
        total.camada = std::min(total.camada, bench::CpuSeconds() - t0);
        total.parede = std::min(total.parede, bench::Seconds() - w0);
        if (total.camada > 60) // a long chain needs no second sample
            break;
    }
    // A second look at the same date with the data unchanged answers from
    // the passes the first one left: shown apart, never in the ratios.
    {
        const double t0 = bench::CpuSeconds();
        encadeadas.Abre();
        gDeNovo[escala] = (bench::CpuSeconds() - t0) * 1e3;
    }
    total.cru = medidas[0].cru + medidas[1].cru + medidas[2].cru;
    total.piso = medidas[0].piso + medidas[1].piso + medidas[2].piso;
    total.linhasCru = medidas[0].linhasCru + medidas[1].linhasCru + medidas[2].linhasCru;
    if (!gPlanos)
        medidas.push_back(total);
    return medidas;
}

// The growth goal compares two scales, and on a shared machine the speed
// drifts over the minutes between one scale's measurements and the next's.
// Here the two are measured in turn, round after round: the chain as the
// window runs it, the three floors, and the plain read of the chain's
// tables, each the best of its rounds.
struct Volta {
    double cadeia = 1e300, piso = 1e300, leitura = 1e300; // CPU ms
};

std::map<double, Volta> MedeEmTurnos(const std::vector<double>& escalas, const std::string& cache, int voltas)
{
    struct Lado {
        double escala;
        std::unique_ptr<server::Session> sessao;
        std::unique_ptr<bench::ConexaoCrua> crua;
    };
    std::vector<Lado> lados;
    db::Database banco("Data_Base");
    for (double e : escalas) {
        Lado l{e, bench::DemoSession(bench::DemoFolder(e, cache)), nullptr};
        l.crua = std::make_unique<bench::ConexaoCrua>(*l.sessao);
        banco.AttachHandle(l.sessao->Handle());
        EscolheTodos(*l.crua);
        banco.DetachHandle();
        lados.push_back(std::move(l));
    }
    const Janela janela;
    const balanco::BalancoParametros& p = janela.p;
    const std::map<std::string, double>& valores = janela.valores;
    const std::string pisos[] = {PisoRelatorio(), PisoEstoque(), PisoPassivo()};

    std::map<double, Volta> out;
    for (int r = 0; r < voltas; ++r) {
        for (Lado& l : lados) {
            Volta& v = out[l.escala];
            banco.AttachHandle(l.sessao->Handle());
            {
                balanco::TBalancoQueries encadeadas;
                encadeadas.Parametros = [&p] { return p; };
                l.sessao->State().Routines().ForgetPasses();
                const double t0 = bench::CpuSeconds();
                encadeadas.Abre();
                v.cadeia = std::min(v.cadeia, (bench::CpuSeconds() - t0) * 1e3);
            }
            banco.DetachHandle();
            const std::string usuario = l.sessao->State().User();
            l.crua->Core().Routines().ForgetPasses();
            double t0 = bench::CpuSeconds();
            for (const std::string& piso : pisos)
                (void)RodaPiso(l.crua->db, piso, valores, usuario);
            v.piso = std::min(v.piso, (bench::CpuSeconds() - t0) * 1e3);
            t0 = bench::CpuSeconds();
            (void)Contagem(l.crua->db, kLeitura, valores);
            v.leitura = std::min(v.leitura, (bench::CpuSeconds() - t0) * 1e3);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    korva::server::RegisterServerDrivers();
    std::string cache, escalas = "1,10,100";
    int reps = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cache" && i + 1 < argc) cache = argv[++i];
        else if (a == "--scales" && i + 1 < argc) escalas = argv[++i];
        else if (a == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--plans") gPlanos = true; // prints the translated statements and their plans instead
        else if (a == "--paths") gCaminhos = true; // also times each query with the routines all call by call and all from passes
        else if (a == "--costs") gCustos = true; // only the routines' costs each way, for their thresholds
        else {
            std::cerr << "usage: bench_balanco_queries [--cache DIR] [--scales 1,10,100] [--reps N] [--plans] [--paths] [--costs]\n";
            return 2;
        }
    }
    try {
        std::map<double, std::vector<Medida>> todas;
        for (double e : bench::ParseScales(escalas)) {
            todas[e] = MedeEscala(e, cache, reps);
            if (gPlanos || gCustos)
                continue;
            std::printf("\nscale %g (best of %d; CPU ms of this thread, and the layer's wall-clock ms)\n", e, reps);
            std::printf("  %-18s %9s %12s %12s %7s %12s %9s %12s\n", "query", "rows", "layer ms", "sqlite ms", "ratio", "floor ms",
                        "vs floor", "layer wall");
            for (const Medida& m : todas[e]) {
                std::printf("  %-18s %9ld %12.2f %12.2f %7.3f %12.2f %9.3f %12.2f%s\n", m.consulta.c_str(), m.linhas, m.camada * 1e3,
                            m.cru * 1e3, m.camada / m.cru, m.piso * 1e3, m.camada / m.piso, m.parede * 1e3,
                            m.linhas == m.linhasCru ? "" : "  (row counts differ!)");
            }
            std::printf("  (the floor's rows equal the module's to the cent)\n");
            std::fflush(stdout);
        }
        if (todas.size() > 1 && !gPlanos && !gCustos) {
            std::printf("\ngrowth: layer CPU ms per unit of scale (flat or falling = linear or better)\n");
            std::printf("  %-18s", "query");
            for (const auto& [e, _] : todas)
                std::printf(" %12s", ("x" + std::to_string(static_cast<long>(e))).c_str());
            std::printf(" %12s\n", "last/prev");
            for (std::size_t i = 0; i < 4; ++i) {
                std::printf("  %-18s", todas.begin()->second[i].consulta.c_str());
                double anterior = 0, ultimo = 0;
                for (const auto& [e, m] : todas) {
                    anterior = ultimo;
                    ultimo = m[i].camada * 1e3 / e;
                    std::printf(" %12.3f", ultimo);
                }
                std::printf(" %12.3f\n", ultimo / anterior);
            }
            const auto& [maior, ultimas] = *todas.rbegin();
            const double anterior = std::prev(todas.end(), 2)->first;
            const int voltas = std::max(reps, 5);
            const std::map<double, Volta> turnos = MedeEmTurnos({anterior, maior}, cache, voltas);
            const Volta& a = turnos.at(anterior);
            const Volta& b = turnos.at(maior);
            auto cresce = [&](double Volta::*campo) { return (b.*campo / maior) / (a.*campo / anterior); };
            std::printf("\ngoals: chain vs floor at scale %g: %.3f (at most 2); chain cost per unit, scale %g over scale %g: %.3f (at most 1.25)\n",
                        maior, ultimas[3].camada / ultimas[3].piso, maior, anterior, cresce(&Volta::cadeia));
            std::printf("       (the growth from scales %g and %g measured in turn, best of %d rounds each: chain %.1f and %.1f ms)\n",
                        anterior, maior, voltas, a.cadeia, b.cadeia);
            // The machine's share of the growth: the floor reads each table
            // once and calls no routine, so what its cost per unit gains is
            // the larger files' (deeper trees, more cache misses); the plain
            // read shows the same without descents.
            std::printf("       the same rounds' cost per unit: the floor's %.3f; reading every row of the chain's tables once, in file order, %.3f\n",
                        cresce(&Volta::piso), cresce(&Volta::leitura));
        }
        if (!gDeNovo.empty()) {
            std::printf("\nthe chain again, same date, data unchanged (answers from the passes the first look left; CPU ms):");
            for (const auto& [e, ms] : gDeNovo)
                std::printf("  x%g %.1f", e, ms);
            std::printf("\n");
        }
    } catch (const std::exception& ex) {
        std::cerr << "bench_balanco_queries: " << ex.what() << "\n";
        return 1;
    }
    return 0;
}
