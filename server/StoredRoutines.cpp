#include "server/StoredRoutines.h"

#include "server/ErrorMessages.h"
#include "server/NlsFormat.h"
#include "server/SessionCore.h"

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <string>

namespace korva::server {

namespace {

SessionCore* Session(sqlite3_context* ctx) { return static_cast<SessionCore*>(sqlite3_user_data(ctx)); }

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::optional<std::string> OptText(sqlite3_value* v)
{
    if (IsNull(v))
        return std::nullopt;
    const unsigned char* t = sqlite3_value_text(v);
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

// Arguments arrive as numbers; text goes through the session's formats as
// the server converts it (read by `parse`). Throws NlsError.
template <class Parse>
std::optional<double> OptValue(sqlite3_value* v, Parse parse)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return std::nullopt;
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    const auto text = OptText(v);
    if (!text || text->empty())
        return std::nullopt;
    return parse(*text);
}

std::optional<double> OptNumber(SessionCore* s, sqlite3_value* v)
{
    return OptValue(v, [s](const std::string& text) { return ParseNumber(text, s->nls); });
}

std::optional<double> OptDate(SessionCore* s, sqlite3_value* v)
{
    return OptValue(v, [s](const std::string& text) { return ParseDate(text, s->nls.dateFormat); });
}

void ResultNumber(sqlite3_context* ctx, std::optional<double> v)
{
    if (!v)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, *v);
}

// One cached statement for the length of a call: reset on every path.
class Use {
public:
    Use(SessionCore* s, const char* sql) : st_(s->cached(sql)) {}
    ~Use()
    {
        if (st_) {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    bool ok() const { return st_ != nullptr; }
    Use& num(int i, double v) { sqlite3_bind_double(st_, i, v); return *this; }
    Use& text(int i, const std::string& v) { sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); return *this; }
    int step() { return sqlite3_step(st_); }
    std::optional<double> col(int i) const
    {
        if (sqlite3_column_type(st_, i) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_double(st_, i);
    }
    sqlite3_stmt* raw() { return st_; }

private:
    sqlite3_stmt* st_;
};

struct RoutineFailure {
    std::string message;
};

// Sums the first column of every row with extended precision (Kahan), held
// to 15 significant digits like the decimal arithmetic of the suite's server.
double SumRows(SessionCore* s, sqlite3_stmt* st)
{
    long double sum = 0, carry = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL)
            continue;
        const long double y = static_cast<long double>(sqlite3_column_double(st, 0)) - carry;
        const long double t = sum + y;
        carry = (t - sum) - y;
        sum = t;
    }
    if (rc != SQLITE_DONE)
        throw RoutineFailure{ServerErrorText(sqlite3_extended_errcode(s->db()), sqlite3_errmsg(s->db()))};
    return Significant15(static_cast<double>(sum));
}


// Every routine body runs inside this guard: the fault setting first, then
// conversion and storage errors come back as the server's texts.
template <typename Body>
void Run(sqlite3_context* ctx, const char* path, Body body)
{
    SessionCore* s = Session(ctx);
    if (s->faultOn(path))
        return s->raise(ctx, s->faultText());
    if (auto text = s->takeCallFault(path))
        return s->raise(ctx, *text);
    try {
        body(s);
    } catch (const NlsError& e) {
        s->raise(ctx, e.message);
    } catch (const RoutineFailure& e) {
        s->raise(ctx, e.message);
    }
}

void Check(SessionCore* s, int rc)
{
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw RoutineFailure{ServerErrorText(sqlite3_extended_errcode(s->db()), sqlite3_errmsg(s->db()))};
}

void Need(SessionCore* s, const Use& u)
{
    if (!u.ok())
        throw RoutineFailure{ServerErrorText(sqlite3_extended_errcode(s->db()), sqlite3_errmsg(s->db()))};
}

// --- korva ------------------------------------------------------------------

void PermissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva.permissao_empresa", [&](SessionCore* s) {
        const auto c = OptNumber(s, argv[0]);
        if (!c)
            return sqlite3_result_null(ctx);
        Use u(s, "SELECT 1 FROM korva.usuario_empresa WHERE usuario = ?1 AND codigo_empresa = ?2");
        Need(s, u);
        u.text(1, s->user()).num(2, *c);
        const int rc = u.step();
        Check(s, rc);
        sqlite3_result_int(ctx, rc == SQLITE_ROW ? 1 : 0);
    });
}

void SetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva.pkg_korva.set_empresa", [&](SessionCore* s) {
        s->empresa = OptNumber(s, argv[0]);
        sqlite3_result_null(ctx);
    });
}

void GetEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    Run(ctx, "korva.pkg_korva.get_empresa", [&](SessionCore* s) { ResultNumber(ctx, s->empresa); });
}

void SetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    Run(ctx, "korva.set_nls_parameters", [&](SessionCore* s) {
        s->nls = NlsSettings::Suite();
        sqlite3_result_null(ctx);
    });
}

void MensagemErroFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva.pkg_erro.mensagem_erro", [&](SessionCore*) {
        const auto text = OptText(argv[0]);
        if (!text)
            return sqlite3_result_null(ctx);
        const std::string m = MensagemErro(*text);
        if (m.empty())
            return sqlite3_result_null(ctx);
        sqlite3_result_text(ctx, m.data(), static_cast<int>(m.size()), SQLITE_TRANSIENT);
    });
}

// --- korva_fin --------------------------------------------------------------

void ValorAtualizado(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva_fin.pkg_titulo_receber.valor_atualizado", [&](SessionCore* s) {
        const auto seq = OptNumber(s, argv[0]);
        const auto d = OptDate(s, argv[1]);
        if (!seq || !d)
            return sqlite3_result_null(ctx);
        std::optional<double> valor, vencimento, juros;
        {
            Use u(s, "SELECT valor_titulo, data_vencimento, percentual_juros_mes FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = ?1");
            Need(s, u);
            u.num(1, *seq);
            const int rc = u.step();
            Check(s, rc);
            if (rc != SQLITE_ROW)
                return sqlite3_result_null(ctx);
            valor = u.col(0);
            vencimento = u.col(1);
            juros = u.col(2);
        }
        if (!valor)
            return sqlite3_result_null(ctx);
        double recebido = 0;
        {
            Use u(s, "SELECT valor FROM korva_fin.recebimento_titulo WHERE sequencial_titulo_receber = ?1 AND data <= ?2");
            Need(s, u);
            u.num(1, *seq).num(2, *d);
            recebido = SumRows(s, u.raw());
        }
        double aberto = Significant15(*valor - recebido);
        if (vencimento && *d > *vencimento && juros) {
            const double dias = std::floor(*d - *vencimento);
            aberto += aberto * *juros / 100.0 * dias / 30.0;
        }
        sqlite3_result_double(ctx, RoundHalfAway(aberto, 2));
    });
}

void ValorAberto(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva_fin.pkg_titulo_pagar.valor_aberto", [&](SessionCore* s) {
        const auto seq = OptNumber(s, argv[0]);
        const auto d = OptDate(s, argv[1]);
        if (!seq || !d)
            return sqlite3_result_null(ctx);
        std::optional<double> valor;
        {
            Use u(s, "SELECT valor_titulo FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = ?1");
            Need(s, u);
            u.num(1, *seq);
            const int rc = u.step();
            Check(s, rc);
            if (rc != SQLITE_ROW)
                return sqlite3_result_null(ctx);
            valor = u.col(0);
        }
        if (!valor)
            return sqlite3_result_null(ctx);
        Use u(s, "SELECT valor FROM korva_fin.pagamento_titulo WHERE sequencial_titulo_pagar = ?1 AND data <= ?2");
        Need(s, u);
        u.num(1, *seq).num(2, *d);
        sqlite3_result_double(ctx, RoundHalfAway(Significant15(*valor - SumRows(s, u.raw())), 2));
    });
}

void SaldoAnterior(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva_fin.saldo_anterior", [&](SessionCore* s) {
        const auto seq = OptNumber(s, argv[0]);
        const auto d = OptDate(s, argv[1]);
        if (!seq || !d)
            return sqlite3_result_null(ctx);
        double inicial = 0;
        {
            Use u(s, "SELECT saldo_inicial FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = ?1");
            Need(s, u);
            u.num(1, *seq);
            const int rc = u.step();
            Check(s, rc);
            if (rc != SQLITE_ROW)
                return sqlite3_result_null(ctx);
            inicial = u.col(0).value_or(0.0);
        }
        // Movements of the days before d's day: anything dated before its midnight.
        Use u(s, "SELECT coalesce(valor_credito, 0) - coalesce(valor_debito, 0) FROM korva_fin.saldo_conta WHERE sequencial_conta_corrente = ?1 AND data < ?2");
        Need(s, u);
        u.num(1, *seq).num(2, std::floor(*d));
        sqlite3_result_double(ctx, Significant15(inicial + SumRows(s, u.raw())));
    });
}

// --- korva_mat --------------------------------------------------------------

void CustoMedio(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva_mat.custo_medio", [&](SessionCore* s) {
        const auto m = OptNumber(s, argv[0]);
        const auto d = OptDate(s, argv[1]);
        const auto c = OptNumber(s, argv[2]);
        if (!m || !d || !c)
            return sqlite3_result_null(ctx);
        Use u(s, "SELECT custo_medio FROM korva_mat.custo_material WHERE codigo_material = ?1 AND codigo_empresa = ?2 AND data <= ?3 ORDER BY data DESC LIMIT 1");
        Need(s, u);
        u.num(1, *m).num(2, *c).num(3, *d);
        const int rc = u.step();
        Check(s, rc);
        ResultNumber(ctx, rc == SQLITE_ROW ? u.col(0) : std::nullopt);
    });
}

void EstoqueAtual(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva_mat.estoque_atual_almoxarifado", [&](SessionCore* s) {
        const auto m = OptNumber(s, argv[0]);
        const auto a = OptNumber(s, argv[1]);
        const auto d = OptDate(s, argv[2]);
        if (!m || !a || !d)
            return sqlite3_result_null(ctx);
        {
            Use u(s, "SELECT (SELECT 1 FROM korva_mat.material WHERE codigo_material = ?1) AND (SELECT 1 FROM korva_mat.almoxarifado WHERE codigo_almoxarifado = ?2)");
            Need(s, u);
            u.num(1, *m).num(2, *a);
            Check(s, u.step());
            if (!u.col(0) || *u.col(0) == 0)
                return sqlite3_result_null(ctx);
        }
        Use u(s, "SELECT quantidade FROM korva_mat.movimento_estoque WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2 AND data <= ?3");
        Need(s, u);
        u.num(1, *m).num(2, *a).num(3, *d);
        sqlite3_result_double(ctx, SumRows(s, u.raw()));
    });
}

// --- korva_fis --------------------------------------------------------------

void GravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    Run(ctx, "korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia", [&](SessionCore* s) {
        while (!s->pending.empty()) {
            const PendingInconsistency& p = s->pending.front();
            Use u(s, "INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            Need(s, u);
            if (p.codigoEmpresa) u.num(1, *p.codigoEmpresa);
            if (p.data) u.num(2, *p.data);
            if (p.chave) u.num(3, *p.chave);
            if (p.especie) u.text(4, *p.especie);
            if (p.documento) u.text(5, *p.documento);
            if (p.descricaoErro) u.text(6, *p.descricaoErro);
            Check(s, u.step());
            s->pending.erase(s->pending.begin());
        }
        sqlite3_result_null(ctx);
    });
}

void ZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    Run(ctx, "korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia", [&](SessionCore* s) {
        s->pending.clear();
        sqlite3_result_null(ctx);
    });
}

void AdicionaInconsistencia(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Run(ctx, "korva_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia", [&](SessionCore* s) {
        PendingInconsistency p;
        p.codigoEmpresa = OptNumber(s, argv[0]);
        p.data = OptDate(s, argv[1]);
        p.chave = OptNumber(s, argv[2]);
        p.especie = OptText(argv[3]);
        p.documento = OptText(argv[4]);
        p.descricaoErro = OptText(argv[5]);
        s->pending.push_back(std::move(p));
        sqlite3_result_null(ctx);
    });
}

void SimulaErroCtb(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Run(ctx, "korva_fis.pkg_inconsistencia_contabil.simula_erro_ctb", [&](SessionCore* s) {
        const auto text = argc > 0 ? OptText(argv[0]) : std::nullopt;
        s->raise(ctx, "ORA-20999: CTB_ONLINE: " + text.value_or("Erro na contabilização on-line."));
    });
}

struct Entry {
    RoutineDef def;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

const std::vector<Entry>& Entries()
{
    using V = ValueType;
    static const std::vector<Entry> entries{
        {{{"korva", "permissao_empresa"}, "korva_r_permissao_empresa", 1, 1, false, V::Number}, PermissaoEmpresa},
        {{{"korva", "pkg_korva", "set_empresa"}, "korva_r_set_empresa", 1, 1, true, V::Unknown}, SetEmpresa},
        {{{"korva", "pkg_korva", "get_empresa"}, "korva_r_get_empresa", 0, 0, false, V::Number}, GetEmpresa},
        {{{"korva", "set_nls_parameters"}, "korva_r_set_nls_parameters", 0, 0, true, V::Unknown}, SetNlsParameters},
        {{{"korva", "pkg_erro", "mensagem_erro"}, "korva_r_mensagem_erro", 1, 1, false, V::Text}, MensagemErroFn},
        {{{"korva_fin", "pkg_titulo_receber", "valor_atualizado"}, "korva_r_valor_atualizado", 2, 2, false, V::Number}, ValorAtualizado},
        {{{"korva_fin", "pkg_titulo_pagar", "valor_aberto"}, "korva_r_valor_aberto", 2, 2, false, V::Number}, ValorAberto},
        {{{"korva_fin", "saldo_anterior"}, "korva_r_saldo_anterior", 2, 2, false, V::Number}, SaldoAnterior},
        {{{"korva_mat", "custo_medio"}, "korva_r_custo_medio", 3, 3, false, V::Number}, CustoMedio},
        {{{"korva_mat", "estoque_atual_almoxarifado"}, "korva_r_estoque_atual_almoxarifado", 3, 3, false, V::Number}, EstoqueAtual},
        {{{"korva_fis", "pkg_inconsistencia_contabil", "grava_inconsistencia"}, "korva_r_grava_inconsistencia", 0, 0, true, V::Unknown}, GravaInconsistencia},
        {{{"korva_fis", "pkg_inconsistencia_contabil", "zera_inconsistencia"}, "korva_r_zera_inconsistencia", 0, 0, true, V::Unknown}, ZeraInconsistencia},
        {{{"korva_fis", "pkg_inconsistencia_contabil", "adiciona_inconsistencia"}, "korva_r_adiciona_inconsistencia", 6, 6, true, V::Unknown}, AdicionaInconsistencia},
        {{{"korva_fis", "pkg_inconsistencia_contabil", "simula_erro_ctb"}, "korva_r_simula_erro_ctb", 0, 1, true, V::Unknown}, SimulaErroCtb},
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
        for (int n = e.def.minArgs; n <= e.def.maxArgs; ++n) {
            // Never deterministic: they read tables and session state.
            sqlite3_create_function_v2(db, e.def.sqliteName.c_str(), n, SQLITE_UTF8, session, e.fn, nullptr, nullptr, nullptr);
        }
    }
}

} // namespace korva::server
