/*
 * Implements stored routines as SQLite functions and registers them on a connection.
 * RegisterStoredRoutines walks Entries(), which joins the rows of StoredRoutineDefs to the
 * functions in Bodies() by function name. The bodies that need state take it from the connection's
 * SessionCore, so the company, the formats and the queue of inconsistencies set by one call are
 * seen by later ones. AdicionaInconsistencia only queues; GravaInconsistencia writes the queue to
 * the table, and ZeraInconsistencia drops it unwritten.
 */
#include "server/routines/StoredRoutines.h"

#include "platform/core/Exception.h"
#include "server/CompensatedSum.h"
#include "server/DecimalArithmetic.h"
#include "server/ErrorMessages.h"
#include "server/NlsFormat.h"
#include "server/SessionCore.h"
#include "server/SqlFunction.h"
#include "server/SqlStatement.h"
#include "server/routines/CustoMedio.h"
#include "server/routines/EstoqueAtual.h"
#include "server/routines/RoutineArgs.h"
#include "server/routines/RoutineCache.h"
#include "server/routines/ValorAberto.h"
#include "server/routines/ValorAtualizado.h"

#include <sqlite3.h>

#include <array>
#include <map>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace korva::server {

namespace {

using routines::OptDate;
using routines::OptNumber;
using routines::OptText;
using routines::ResultNumber;

// --- korva ------------------------------------------------------------------

void PermissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto c = OptNumber(s, argv[0]);
    if (!c)
        return sqlite3_result_null(ctx);
    // A refusal is remembered as well as a grant: a known false answers 0 here, and only nullopt
    // goes on to the query. Once the cache holds 64 companies, further ones are looked up at every
    // call.
    routines::RoutineCache& cache = s.Routines();
    if (const auto known = cache.KnownRight(*c))
        return sqlite3_result_int(ctx, *known ? 1 : 0);
    SqlStatement st = s.Cached("SELECT 1 FROM korva.usuario_empresa WHERE usuario = ?1 AND codigo_empresa = ?2");
    st.Bind(1, s.User()).Bind(2, *c);
    const bool right = st.Step();
    cache.KeepRight(*c, right);
    sqlite3_result_int(ctx, right ? 1 : 0);
}

void SetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    // NULL or empty text clears the company, and GetEmpresa then answers NULL.
    s.empresa = OptNumber(s, argv[0]);
    sqlite3_result_null(ctx);
}

void GetEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    ResultNumber(ctx, SessionOf(ctx).empresa);
}

void SetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Replaces the session's settings as a whole; text arguments of later calls are read by the
    // new formats.
    SessionOf(ctx).nls = NlsSettings::Suite();
    sqlite3_result_null(ctx);
}

void MensagemErroFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto text = OptText(argv[0]);
    if (!text)
        return sqlite3_result_null(ctx);
    const std::string m = MensagemErro(*text);
    // An empty message is answered as NULL, not as empty text.
    if (m.empty())
        return sqlite3_result_null(ctx);
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `m` dies on return.
    sqlite3_result_text(ctx, m.data(), static_cast<int>(m.size()), SQLITE_TRANSIENT);
}

// --- korva_fin --------------------------------------------------------------

void SaldoAnterior(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto seq = OptNumber(s, argv[0]);
    const auto d = OptDate(s, argv[1]);
    if (!seq || !d)
        return sqlite3_result_null(ctx);
    double inicial = 0;
    {
        SqlStatement st = s.Cached("SELECT saldo_inicial FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = ?1");
        st.Bind(1, *seq);
        // An unknown account gives NULL, while a known one without earlier movements gives its
        // opening balance, with a NULL balance counted as 0.
        if (!st.Step())
            return sqlite3_result_null(ctx);
        inicial = Significant15(st.Number(0).value_or(0.0));
    }
    // Movements of the days before d's day: anything dated before its midnight.
    // Credit minus debit in decimal: the binary difference of two amounts of
    // thousands carries noise in the 15 digits of a small result.
    SqlStatement movimentos = s.Cached("SELECT coalesce(valor_credito, 0), coalesce(valor_debito, 0) FROM korva_fin.saldo_conta WHERE sequencial_conta_corrente = ?1 AND data < ?2");
    // The floor drops the time of day: for 45000.75 the bound is 45000, so a movement at 45000.5
    // stays out and one at 44999.9 counts.
    movimentos.Bind(1, *seq).Bind(2, std::floor(*d));
    CompensatedSum total{};
    while (movimentos.Step()) {
        const double terms[] = {movimentos.Number(0).value_or(0.0), movimentos.Number(1).value_or(0.0)};
        // Each row is rounded before it joins the total. 1000.10 minus 999.90 is
        // 0.20000000000004547 in binary, and rounding that to 15 digits would still leave noise;
        // the decimal difference is 0.2.
        total.Add(Significant15(DecimalSum("+-", terms)));
    }
    // The temporary array lives until the end of the full expression, so the pointer from data()
    // holds during the call.
    sqlite3_result_double(ctx, Significant15(DecimalSum("++", std::array<double, 2>{inicial, Significant15(total.Value())}.data())));
}

// --- korva_fis --------------------------------------------------------------

void GravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    SessionCore& s = SessionOf(ctx);
    // Oldest first, and a row leaves the queue only after its insert has run: if Run throws, that
    // row and those behind it are still pending. `p` refers into the vector, so it must not be
    // used after the erase.
    while (!s.pending.empty()) {
        const PendingInconsistency& p = s.pending.front();
        SqlStatement st = s.Cached("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        st.BindOptional(1, p.codigoEmpresa).BindOptional(2, p.data).BindOptional(3, p.chave);
        st.BindOptional(4, p.especie).BindOptional(5, p.documento).BindOptional(6, p.descricaoErro);
        st.Run();
        s.pending.erase(s.pending.begin());
    }
    sqlite3_result_null(ctx);
}

void ZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    SessionOf(ctx).pending.clear();
    sqlite3_result_null(ctx);
}

void AdicionaInconsistencia(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    PendingInconsistency p;
    // The arguments are read before anything is queued, so a number or date that does not read
    // throws and leaves the queue as it was.
    p.codigoEmpresa = OptNumber(s, argv[0]);
    p.data = OptDate(s, argv[1]);
    p.chave = OptNumber(s, argv[2]);
    p.especie = OptText(argv[3]);
    p.documento = OptText(argv[4]);
    p.descricaoErro = OptText(argv[5]);
    s.pending.push_back(std::move(p));
    sqlite3_result_null(ctx);
}

void SimulaErroCtb(sqlite3_context*, int argc, sqlite3_value** argv)
{
    // Called without an argument, argv has no element to read, hence the test of argc. A NULL
    // argument ends in the same default text as a missing one.
    const auto text = argc > 0 ? OptText(argv[0]) : std::nullopt;
    throw EDatabaseError("ORA-20999: CTB_ONLINE: " + text.value_or("Erro na contabilização on-line."));
}

// The body of each routine of StoredRoutineDefs, by the function that
// implements it.
const std::map<std::string, SqlFunctionBody>& Bodies()
{
    // The keys must match the functionName of the rows in RoutineDefs.cpp letter for letter, as
    // Entries() looks them up by it.
    static const std::map<std::string, SqlFunctionBody> bodies{
        {"korva_r_permissao_empresa", PermissaoEmpresa},
        {"korva_r_set_empresa", SetEmpresa},
        {"korva_r_get_empresa", GetEmpresa},
        {"korva_r_set_nls_parameters", SetNlsParameters},
        {"korva_r_mensagem_erro", MensagemErroFn},
        {"korva_r_valor_atualizado", routines::ValorAtualizado::Body},
        {"korva_r_valor_aberto", routines::ValorAberto::Body},
        {"korva_r_saldo_anterior", SaldoAnterior},
        {"korva_r_custo_medio", routines::CustoMedio::Body},
        {"korva_r_estoque_atual_almoxarifado", routines::EstoqueAtual::Body},
        {"korva_r_grava_inconsistencia", GravaInconsistencia},
        {"korva_r_zera_inconsistencia", ZeraInconsistencia},
        {"korva_r_adiciona_inconsistencia", AdicionaInconsistencia},
        {"korva_r_simula_erro_ctb", SimulaErroCtb},
    };
    return bodies;
}

struct Entry {
    // Points into the static vector of StoredRoutineDefs, which is never changed after it is
    // built, so the pointer stays good.
    const RoutineDef* def;
    SqlFunctionBody body;
    std::string dotted; // the name the fault setting uses
};

const std::vector<Entry>& Entries()
{
    // Runs once, at the first registration, and later connections share the result. If it throws
    // for a row without a body, the static stays uninitialised and the next call tries again.
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> e;
        for (const RoutineDef& def : StoredRoutineDefs()) {
            const auto body = Bodies().find(def.functionName);
            if (body == Bodies().end())
                throw EDatabaseError("ORA-00600: internal error: no body for stored routine " + def.functionName);
            std::string dotted;
            // Joins the path with dots and puts none before the first part: korva, pkg_korva,
            // set_empresa becomes korva.pkg_korva.set_empresa.
            for (const std::string& part : def.path)
                dotted += (dotted.empty() ? "" : ".") + part;
            e.push_back(Entry{&def, body->second, std::move(dotted)});
        }
        return e;
    }();
    return entries;
}

} // namespace

void RegisterStoredRoutines(sqlite3* db, SessionCore* session)
{
    // The entries are static, so the name pointers passed below stay valid after this returns.
    // `session` is what the bodies work on at later calls, so it must live as long as the
    // functions can be called.
    for (const Entry& e : Entries()) {
        // Never deterministic: they read tables and session state.
        RegisterSqlFunction(db, session,
                            {e.def->functionName.c_str(), e.def->minArgs, e.def->maxArgs, false, e.body, e.dotted.c_str()});
    }
}

} // namespace korva::server
