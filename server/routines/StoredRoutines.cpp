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
    s.empresa = OptNumber(s, argv[0]);
    sqlite3_result_null(ctx);
}

void GetEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    ResultNumber(ctx, SessionOf(ctx).empresa);
}

void SetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    SessionOf(ctx).nls = NlsSettings::Suite();
    sqlite3_result_null(ctx);
}

void MensagemErroFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto text = OptText(argv[0]);
    if (!text)
        return sqlite3_result_null(ctx);
    const std::string m = MensagemErro(*text);
    if (m.empty())
        return sqlite3_result_null(ctx);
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
        if (!st.Step())
            return sqlite3_result_null(ctx);
        inicial = Significant15(st.Number(0).value_or(0.0));
    }
    // Movements of the days before d's day: anything dated before its midnight.
    // Credit minus debit in decimal: the binary difference of two amounts of
    // thousands carries noise in the 15 digits of a small result.
    SqlStatement movimentos = s.Cached("SELECT coalesce(valor_credito, 0), coalesce(valor_debito, 0) FROM korva_fin.saldo_conta WHERE sequencial_conta_corrente = ?1 AND data < ?2");
    movimentos.Bind(1, *seq).Bind(2, std::floor(*d));
    CompensatedSum total{};
    while (movimentos.Step()) {
        const double terms[] = {movimentos.Number(0).value_or(0.0), movimentos.Number(1).value_or(0.0)};
        total.Add(Significant15(DecimalSum("+-", terms)));
    }
    sqlite3_result_double(ctx, Significant15(DecimalSum("++", std::array<double, 2>{inicial, Significant15(total.Value())}.data())));
}

// --- korva_fis --------------------------------------------------------------

void GravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    SessionCore& s = SessionOf(ctx);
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
    const auto text = argc > 0 ? OptText(argv[0]) : std::nullopt;
    throw EDatabaseError("ORA-20999: CTB_ONLINE: " + text.value_or("Erro na contabilização on-line."));
}

struct Entry {
    RoutineDef def;
    SqlFunctionBody body;
    std::string dotted; // the name the fault setting uses
};

Entry Routine(std::vector<std::string> path, const char* sqliteName, int minArgs, int maxArgs, bool procedure,
              ValueType result, SqlFunctionBody body)
{
    std::string dotted;
    for (const std::string& part : path)
        dotted += (dotted.empty() ? "" : ".") + part;
    return Entry{RoutineDef{std::move(path), sqliteName, minArgs, maxArgs, procedure, result}, body, std::move(dotted)};
}

const std::vector<Entry>& Entries()
{
    using V = ValueType;
    static const std::vector<Entry> entries{
        Routine({"korva", "permissao_empresa"}, "korva_r_permissao_empresa", 1, 1, false, V::Number, PermissaoEmpresa),
        Routine({"korva", "pkg_korva", "set_empresa"}, "korva_r_set_empresa", 1, 1, true, V::Unknown, SetEmpresa),
        Routine({"korva", "pkg_korva", "get_empresa"}, "korva_r_get_empresa", 0, 0, false, V::Number, GetEmpresa),
        Routine({"korva", "set_nls_parameters"}, "korva_r_set_nls_parameters", 0, 0, true, V::Unknown, SetNlsParameters),
        Routine({"korva", "pkg_erro", "mensagem_erro"}, "korva_r_mensagem_erro", 1, 1, false, V::Text, MensagemErroFn),
        Routine({"korva_fin", "pkg_titulo_receber", "valor_atualizado"}, "korva_r_valor_atualizado", 2, 2, false, V::Number, routines::ValorAtualizado::Body),
        Routine({"korva_fin", "pkg_titulo_pagar", "valor_aberto"}, "korva_r_valor_aberto", 2, 2, false, V::Number, routines::ValorAberto::Body),
        Routine({"korva_fin", "saldo_anterior"}, "korva_r_saldo_anterior", 2, 2, false, V::Number, SaldoAnterior),
        Routine({"korva_mat", "custo_medio"}, "korva_r_custo_medio", 3, 3, false, V::Number, routines::CustoMedio::Body),
        Routine({"korva_mat", "estoque_atual_almoxarifado"}, "korva_r_estoque_atual_almoxarifado", 3, 3, false, V::Number, routines::EstoqueAtual::Body),
        Routine({"korva_fis", "pkg_inconsistencia_contabil", "grava_inconsistencia"}, "korva_r_grava_inconsistencia", 0, 0, true, V::Unknown, GravaInconsistencia),
        Routine({"korva_fis", "pkg_inconsistencia_contabil", "zera_inconsistencia"}, "korva_r_zera_inconsistencia", 0, 0, true, V::Unknown, ZeraInconsistencia),
        Routine({"korva_fis", "pkg_inconsistencia_contabil", "adiciona_inconsistencia"}, "korva_r_adiciona_inconsistencia", 6, 6, true, V::Unknown, AdicionaInconsistencia),
        Routine({"korva_fis", "pkg_inconsistencia_contabil", "simula_erro_ctb"}, "korva_r_simula_erro_ctb", 0, 1, true, V::Unknown, SimulaErroCtb),
    };
    return entries;
}

} // namespace

const std::vector<RoutineDef>& StoredRoutineDefs()
{
    static const std::vector<RoutineDef> defs = [] {
        std::vector<RoutineDef> d;
        for (const Entry& e : Entries())
            d.push_back(e.def);
        return d;
    }();
    return defs;
}

void RegisterStoredRoutines(sqlite3* db, SessionCore* session)
{
    for (const Entry& e : Entries()) {
        // Never deterministic: they read tables and session state.
        RegisterSqlFunction(db, session,
                            {e.def.sqliteName.c_str(), e.def.minArgs, e.def.maxArgs, false, e.body, e.dotted.c_str()});
    }
}

} // namespace korva::server
