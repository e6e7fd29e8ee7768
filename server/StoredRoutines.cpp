#include "server/StoredRoutines.h"

#include "platform/core/Exception.h"
#include "server/CompensatedSum.h"
#include "server/DecimalArithmetic.h"
#include "server/ErrorMessages.h"
#include "server/NlsFormat.h"
#include "server/RoutineBatch.h"
#include "server/SessionCore.h"
#include "server/SqlFunction.h"
#include "server/SqlStatement.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace korva::server {

namespace {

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

std::optional<double> OptNumber(const SessionCore& s, sqlite3_value* v)
{
    return OptValue(v, [&s](const std::string& text) { return ParseNumber(text, s.nls); });
}

std::optional<double> OptDate(const SessionCore& s, sqlite3_value* v)
{
    return OptValue(v, [&s](const std::string& text) { return ParseDate(text, s.nls.dateFormat); });
}

void ResultNumber(sqlite3_context* ctx, std::optional<double> v)
{
    if (!v)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, *v);
}

// Answers a routine's call from its last answer in this statement when the
// arguments are the same (SessionCore::LastAnswer), else computes it.
template <class Compute>
void AnswerRemembered(sqlite3_context* ctx, SessionCore& s, SessionCore::Routine r, const SessionCore::RoutineArgs& args, Compute compute)
{
    if (const auto* last = s.LastAnswer(r, args))
        return ResultNumber(ctx, *last);
    const std::optional<double> value = compute();
    s.KeepAnswer(r, args, value);
    ResultNumber(ctx, value);
}

// Amounts summed as the server sums them and held to 15 significant digits
// like the decimal arithmetic of the suite's server. A routine's call and its
// pass over all keys both sum through here, row by row in the same order.
// Each row counts as the decimal it stands for (what a decimal server stores
// for it): a stored amount that carries the binary noise of the arithmetic
// that made it would otherwise add its noise to the total, row after row.
class RowSum {
public:
    void Add(const SqlStatement& st, int column)
    {
        if (const auto v = st.Number(column))
            total_.Add(Significant15(*v));
    }
    double Value() const { return Significant15(total_.Value()); }

private:
    CompensatedSum total_{};
};

// The first column of every row.
double SumRows(SqlStatement& st)
{
    RowSum total;
    while (st.Step())
        total.Add(st, 0);
    return total.Value();
}

// A key column as a call's argument can match it: a number. A text or NULL
// key is never equal to the number a call binds.
std::optional<double> NumericKey(const SqlStatement& st, int column)
{
    const int t = sqlite3_column_type(st.Handle(), column);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT)
        return std::nullopt;
    return sqlite3_column_double(st.Handle(), column);
}

// The rows a pass would read, from the tables' largest row ids: an estimate
// that costs a lookup, not a count.
std::int64_t RowCount(SessionCore& s, const char* sql)
{
    SqlStatement st = s.Cached(sql);
    st.Step();
    return static_cast<std::int64_t>(st.Number(0).value_or(0));
}

// Walks a pass ordered by its key columns (the first N columns) and hands
// each key with the sum of column N, rows summed in the order the call's own
// lookup reads them (the same index, the same order).
template <std::size_t N, class Emit>
void SumPerKey(SqlStatement& st, Emit emit)
{
    std::array<double, N> current{};
    bool open = false;
    RowSum sum;
    while (st.Step()) {
        std::array<double, N> key{};
        bool numeric = true;
        for (std::size_t i = 0; i < N && numeric; ++i) {
            const auto k = NumericKey(st, static_cast<int>(i));
            numeric = k.has_value();
            if (k)
                key[i] = *k;
        }
        if (!numeric)
            continue;
        if (open && key != current) {
            emit(current, sum);
            sum = RowSum();
        }
        current = key;
        open = true;
        sum.Add(st, static_cast<int>(N));
    }
    if (open)
        emit(current, sum);
}

// --- korva ------------------------------------------------------------------

void PermissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto c = OptNumber(s, argv[0]);
    if (!c)
        return sqlite3_result_null(ctx);
    if (const auto known = s.KnownRight(*c))
        return sqlite3_result_int(ctx, *known ? 1 : 0);
    SqlStatement st = s.Cached("SELECT 1 FROM korva.usuario_empresa WHERE usuario = ?1 AND codigo_empresa = ?2");
    st.Bind(1, s.User()).Bind(2, *c);
    const bool right = st.Step();
    s.KeepRight(*c, right);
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

// The updated value of a receivable from its row and what it received up to d.
std::optional<double> ValorAtualizadoDe(std::optional<double> valor, std::optional<double> vencimento,
                                        std::optional<double> juros, double recebido, double d)
{
    if (!valor)
        return std::nullopt;
    double aberto = Significant15(*valor - recebido);
    if (vencimento && d > *vencimento && juros) {
        const double dias = std::floor(d - *vencimento);
        aberto += aberto * *juros / 100.0 * dias / 30.0;
    }
    return RoundHalfAway(aberto, 2);
}

// Every receivable's row and what it received up to one date; the formula
// runs for the titles a statement asks for, as on the call-by-call path.
struct ValoresAtualizados {
    static constexpr SessionCore::Routine kRoutine = SessionCore::Routine::ValorAtualizado;
    // Two descents (title, receipts) and a receipt or two; 3.7-5.3 us a call
    // against 0.3-0.4 us a row of the pass on the scale-100 demo data (a
    // ratio of 9 to 12), rounded down so that a statement over a part of the
    // titles keeps to its lookups.
    static constexpr std::int64_t kRowsPerCall = 7;
    struct Titulo {
        std::optional<double> valor, vencimento, juros;
        RowSum recebido;
    };
    SortedTable<double, Titulo> titulos;
    double d = 0;

    std::optional<double> Valor(double seq) const
    {
        const Titulo* t = titulos.Find(seq);
        if (!t)
            return std::nullopt;
        return ValorAtualizadoDe(t->valor, t->vencimento, t->juros, t->recebido.Value(), d);
    }

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT (SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_receber) + (SELECT coalesce(max(rowid), 0) FROM korva_fin.recebimento_titulo)"); }

    static ValoresAtualizados Load(SessionCore& s, double d)
    {
        ValoresAtualizados out;
        out.d = d;
        {
            out.titulos.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_receber"));
            SqlStatement st = s.Cached("SELECT sequencial_titulo_receber, valor_titulo, data_vencimento, percentual_juros_mes FROM korva_fin.titulo_receber ORDER BY sequencial_titulo_receber");
            while (st.Step())
                if (const auto seq = NumericKey(st, 0))
                    out.titulos.Add(*seq, Titulo{st.Number(1), st.Number(2), st.Number(3), RowSum()});
            out.titulos.Sort();
        }
        SqlStatement st = s.Cached("SELECT sequencial_titulo_receber, valor FROM korva_fin.recebimento_titulo WHERE data <= ?1 ORDER BY sequencial_titulo_receber, data, valor");
        st.Bind(1, d);
        SumPerKey<1>(st, [&](const std::array<double, 1>& seq, const RowSum& recebido) {
            if (Titulo* t = out.titulos.Find(seq[0]))
                t->recebido = recebido;
        });
        return out;
    }
};

// A covering index answers a title's row in one descent where the key's
// own unique index needs a second into the table, but SQLite prefers the
// unique one; a database made before the covering index reads the table.
const char* TitleLookup(SessionCore& s, const char* index, const char* covered, const char* plain)
{
    return s.HasIndex("korva_fin", index) ? covered : plain;
}

std::optional<double> ValorAtualizadoCall(sqlite3_context* ctx, SessionCore& s, double seq, double d)
{
    if (const ValoresAtualizados* batch = BatchTable<ValoresAtualizados>(ctx, s, 1, d))
        return batch->Valor(seq);
    std::optional<double> valor, vencimento, juros;
    {
        SqlStatement st = s.Cached(TitleLookup(s, "titulo_receber_valor",
            "SELECT valor_titulo, data_vencimento, percentual_juros_mes FROM korva_fin.titulo_receber INDEXED BY titulo_receber_valor WHERE sequencial_titulo_receber = ?1",
            "SELECT valor_titulo, data_vencimento, percentual_juros_mes FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = ?1"));
        st.Bind(1, seq);
        if (!st.Step())
            return std::nullopt;
        valor = st.Number(0);
        vencimento = st.Number(1);
        juros = st.Number(2);
    }
    if (!valor)
        return std::nullopt;
    SqlStatement recebimentos = s.Cached("SELECT valor FROM korva_fin.recebimento_titulo WHERE sequencial_titulo_receber = ?1 AND data <= ?2 ORDER BY data, valor");
    recebimentos.Bind(1, seq).Bind(2, d);
    return ValorAtualizadoDe(valor, vencimento, juros, SumRows(recebimentos), d);
}

// A title's routine of (sequence, date): NULL when either is NULL.
template <SessionCore::Routine R, std::optional<double> (*Call)(sqlite3_context*, SessionCore&, double, double)>
void TitleRoutine(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto seq = OptNumber(s, argv[0]);
    const auto d = OptDate(s, argv[1]);
    if (!seq || !d)
        return sqlite3_result_null(ctx);
    AnswerRemembered(ctx, s, R, {*seq, *d, 0}, [&] { return Call(ctx, s, *seq, *d); });
}

// The open amount of a payable from its row and what was paid up to d.
std::optional<double> ValorAbertoDe(std::optional<double> valor, double pago)
{
    if (!valor)
        return std::nullopt;
    return RoundHalfAway(Significant15(*valor - pago), 2);
}

// Every payable's amount and what was paid up to one date.
struct ValoresAbertos {
    static constexpr SessionCore::Routine kRoutine = SessionCore::Routine::ValorAberto;
    // Two descents (title, payments) and a payment or two; about 3 us a call
    // against 0.1 us a row of the pass (its rows are narrow).
    static constexpr std::int64_t kRowsPerCall = 20;
    struct Titulo {
        std::optional<double> valor;
        RowSum pago;
    };
    SortedTable<double, Titulo> titulos;

    std::optional<double> Valor(double seq) const
    {
        const Titulo* t = titulos.Find(seq);
        return t ? ValorAbertoDe(t->valor, t->pago.Value()) : std::nullopt;
    }

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT (SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_pagar) + (SELECT coalesce(max(rowid), 0) FROM korva_fin.pagamento_titulo)"); }

    static ValoresAbertos Load(SessionCore& s, double d)
    {
        ValoresAbertos out;
        {
            out.titulos.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_pagar"));
            SqlStatement st = s.Cached("SELECT sequencial_titulo_pagar, valor_titulo FROM korva_fin.titulo_pagar ORDER BY sequencial_titulo_pagar");
            while (st.Step())
                if (const auto seq = NumericKey(st, 0))
                    out.titulos.Add(*seq, Titulo{st.Number(1), RowSum()});
            out.titulos.Sort();
        }
        SqlStatement st = s.Cached("SELECT sequencial_titulo_pagar, valor FROM korva_fin.pagamento_titulo WHERE data <= ?1 ORDER BY sequencial_titulo_pagar, data, valor");
        st.Bind(1, d);
        SumPerKey<1>(st, [&](const std::array<double, 1>& seq, const RowSum& pago) {
            if (Titulo* t = out.titulos.Find(seq[0]))
                t->pago = pago;
        });
        return out;
    }
};

std::optional<double> ValorAbertoCall(sqlite3_context* ctx, SessionCore& s, double seq, double d)
{
    if (const ValoresAbertos* batch = BatchTable<ValoresAbertos>(ctx, s, 1, d))
        return batch->Valor(seq);
    std::optional<double> valor;
    {
        SqlStatement st = s.Cached(TitleLookup(s, "titulo_pagar_valor",
            "SELECT valor_titulo FROM korva_fin.titulo_pagar INDEXED BY titulo_pagar_valor WHERE sequencial_titulo_pagar = ?1",
            "SELECT valor_titulo FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = ?1"));
        st.Bind(1, seq);
        if (!st.Step())
            return std::nullopt;
        valor = st.Number(0);
    }
    if (!valor)
        return std::nullopt;
    SqlStatement pagamentos = s.Cached("SELECT valor FROM korva_fin.pagamento_titulo WHERE sequencial_titulo_pagar = ?1 AND data <= ?2 ORDER BY data, valor");
    pagamentos.Bind(1, seq).Bind(2, d);
    return ValorAbertoDe(valor, SumRows(pagamentos));
}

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

// --- korva_mat --------------------------------------------------------------

// Every material's average cost per company at one date: the last row of
// each (material, company) in the order the call's own lookup reads backwards.
// Serves a database without the costs' company index; with it the costs are
// read company by company (CustosPorEmpresa).
struct CustosMedios {
    static constexpr SessionCore::Routine kRoutine = SessionCore::Routine::CustoMedio;
    // One descent and a row, but with the statement run around it a call
    // costs 2.5-2.8 us against 0.2 us a row of the pass (a ratio of 9 to 11),
    // rounded down as for the titles.
    static constexpr std::int64_t kRowsPerCall = 8;
    SortedTable<std::array<double, 2>, std::optional<double>> custos;

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.custo_material"); }

    static CustosMedios Load(SessionCore& s, double d)
    {
        CustosMedios out;
        SqlStatement st = s.Cached("SELECT codigo_material, codigo_empresa, custo_medio FROM korva_mat.custo_material WHERE data <= ?1 ORDER BY codigo_material, codigo_empresa, data, custo_medio");
        st.Bind(1, d);
        std::array<double, 2> current{};
        std::optional<double> custo;
        bool open = false;
        while (st.Step()) {
            const auto m = NumericKey(st, 0);
            const auto c = NumericKey(st, 1);
            if (!m || !c)
                continue;
            const std::array<double, 2> key{*m, *c};
            if (open && key != current)
                out.custos.Add(current, custo);
            current = key;
            custo = st.Number(2);
            open = true;
        }
        if (open)
            out.custos.Add(current, custo);
        out.custos.Sort();
        return out;
    }
};

// Every (material, warehouse) quantity at one date; NULL for a material or a
// warehouse without its row. Serves a database without the movements'
// warehouse index; with it the stock is read warehouse by warehouse
// (EstoquesPorAlmoxarifado).
struct Estoques {
    static constexpr SessionCore::Routine kRoutine = SessionCore::Routine::EstoqueAtual;
    // Three descents (material, warehouse, movements) and the movements of
    // the pair; about 4.2 us a call against 0.2 us a row of the pass.
    static constexpr std::int64_t kRowsPerCall = 18;
    SortedTable<double, bool> materiais;
    SortedTable<double, bool> almoxarifados;
    SortedTable<std::array<double, 2>, RowSum> quantidades;

    std::optional<double> Quantidade(double m, double a) const
    {
        if (!materiais.Find(m) || !almoxarifados.Find(a))
            return std::nullopt;
        const RowSum* q = quantidades.Find({m, a});
        return q ? q->Value() : 0.0;
    }

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT (SELECT coalesce(max(rowid), 0) FROM korva_mat.material) + (SELECT coalesce(max(rowid), 0) FROM korva_mat.movimento_estoque)"); }

    static Estoques Load(SessionCore& s, double d)
    {
        Estoques out;
        auto codes = [&s](const char* sql, SortedTable<double, bool>& into) {
            SqlStatement st = s.Cached(sql);
            while (st.Step())
                if (const auto k = NumericKey(st, 0))
                    into.Add(*k, true);
            into.Sort();
        };
        out.materiais.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.material"));
        // A pair with movements is, as a rule, a stock row.
        out.quantidades.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.estoque"));
        codes("SELECT codigo_material FROM korva_mat.material", out.materiais);
        codes("SELECT codigo_almoxarifado FROM korva_mat.almoxarifado", out.almoxarifados);
        SqlStatement st = s.Cached("SELECT codigo_material, codigo_almoxarifado, quantidade FROM korva_mat.movimento_estoque WHERE data <= ?1 ORDER BY codigo_material, codigo_almoxarifado, data, quantidade");
        st.Bind(1, d);
        SumPerKey<2>(st, [&](const std::array<double, 2>& key, const RowSum& q) { out.quantidades.Add(key, q); });
        out.quantidades.Sort();
        return out;
    }
};

// A routine's values read group by group at one date: a warehouse's stock,
// a company's average costs. A statement that values stock rows asks for one
// group's keys one after another (the stock rows' key leads with the
// warehouse, and a warehouse belongs to one company) and for all or nearly
// all of them, so reading the group in one ordered range costs about what
// its calls cost in lookups, a fraction of a pass over every group. So a
// group is read after a few of its calls within a statement; a run over a
// few groups (one company, one warehouse) pays for those alone, and a run
// over all of them about one pass and no more. A statement that asks a few
// keys of many groups reads only the groups it calls for more than a few
// times. The groups read are kept in the routine's pass slot, as a pass is.
//
// Derived provides kRoutine, kRowsPerCall (a call against a row of its
// reads, as for a pass), and kRows and kGroups, statements that estimate the
// rows its reads cover and the groups they fall in; Group provides
// static Group Read(SessionCore&, double key, double date).
template <class Derived, class Group>
class GroupReads {
public:
    // Whether this statement's calls go through the group reads: never in a
    // statement that may change rows, and only where the database has the
    // index the reads go through (Derived::kIndex, in korva_mat).
    static bool Serves(SessionCore& s) { return !s.Writing() && s.HasIndex("korva_mat", Derived::kIndex); }

    // The group `key` as read at date d with the table that holds it; null
    // while this call answers by itself (the group not read yet).
    static std::pair<Derived*, const Group*> Find(SessionCore& s, double key, double d)
    {
        SessionCore::PassSlot& slot = s.Pass(Derived::kRoutine, d);
        if (!slot.table) {
            // Nothing is made until the calls at this date come in numbers:
            // a date that changes from row to row never gets past this.
            if (slot.calls++ < (s.batchAfterCalls ? *s.batchAfterCalls : kFewCalls))
                return {};
            slot.table = std::make_shared<Derived>();
        }
        auto* t = static_cast<Derived*>(slot.table.get());
        Entry& e = t->entry(key);
        if (!e.group) {
            if (e.statement != slot.statement) {
                e.statement = slot.statement;
                e.calls = 0;
            }
            if (e.calls++ < t->callsBeforeRead(s))
                return {t, nullptr};
            // Kept only once whole: a read that fails halfway (an interrupt,
            // an I/O error) leaves the group unread for the next statements.
            e.group = Group::Read(s, key, d);
            ++s.batchesBuilt;
        }
        return {t, &*e.group};
    }

protected:
    // Calls within one group that answer by themselves before it is read:
    // an eighth of what would pay for its read by the measure of the pass
    // over all keys (kRowsPerCall), as the calls of a statement for a group
    // come dense; never fewer than a few.
    static constexpr std::int64_t kFewCalls = 16;
    static constexpr std::int64_t kDensity = 8;

private:
    struct Entry {
        std::uint64_t statement = 0; // whose calls are counted
        std::int64_t calls = 0;
        std::optional<Group> group;
    };

    Entry& entry(double key)
    {
        if (last_ && lastKey_ == key)
            return *last_;
        last_ = &groups_[key]; // references to the map's elements stay put
        lastKey_ = key;
        return *last_;
    }

    std::int64_t callsBeforeRead(SessionCore& s)
    {
        if (s.batchAfterCalls)
            return *s.batchAfterCalls;
        if (callsBeforeRead_ < 0) {
            const std::int64_t perGroup = RowCount(s, Derived::kRows) / std::max<std::int64_t>(1, RowCount(s, Derived::kGroups));
            callsBeforeRead_ = std::max(kFewCalls, perGroup / (Derived::kRowsPerCall * kDensity));
        }
        return callsBeforeRead_;
    }

    std::unordered_map<double, Entry> groups_;
    Entry* last_ = nullptr;
    double lastKey_ = 0;
    std::int64_t callsBeforeRead_ = -1;
};

// A key's value in a group read, by key; `none` where the group has no row
// of the key.
template <class V>
V ValueOf(const std::vector<std::pair<double, V>>& rows, double key, V none)
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), key, [](const auto& row, double k) { return row.first < k; });
    return it != rows.end() && it->first == key ? it->second : none;
}

// One warehouse's stock at a date: every material's quantity.
struct EstoqueDoAlmoxarifado {
    bool exists = false;
    std::vector<std::pair<double, double>> quantidades; // material and quantity, by material

    static EstoqueDoAlmoxarifado Read(SessionCore& s, double a, double d)
    {
        EstoqueDoAlmoxarifado out;
        SqlStatement found = s.Cached("SELECT 1 FROM korva_mat.almoxarifado WHERE codigo_almoxarifado = ?1");
        found.Bind(1, a);
        out.exists = found.Step();
        if (!out.exists)
            return out;
        // Each material's movements in the order of the call's own read
        // (date, quantity), so that the sums are the calls' to the bit.
        SqlStatement st = s.Cached("SELECT codigo_material, quantidade FROM korva_mat.movimento_estoque INDEXED BY movimento_estoque_almoxarifado "
                                   "WHERE codigo_almoxarifado = ?1 AND data <= ?2 ORDER BY codigo_material, data, quantidade");
        st.Bind(1, a).Bind(2, d);
        // The index orders numbers by value (an integer and a real of one
        // value together, text after them): the materials come sorted.
        SumPerKey<1>(st, [&](const std::array<double, 1>& m, const RowSum& q) { out.quantidades.emplace_back(m[0], q.Value()); });
        return out;
    }
};

// The stock of the warehouses a statement asks for at one date, read
// warehouse by warehouse. Needs the movements' warehouse index: a database
// made before it keeps the pass over every key (Estoques).
class EstoquesPorAlmoxarifado : public GroupReads<EstoquesPorAlmoxarifado, EstoqueDoAlmoxarifado> {
public:
    static constexpr SessionCore::Routine kRoutine = SessionCore::Routine::EstoqueAtual;
    static constexpr const char* kIndex = "movimento_estoque_almoxarifado";
    static constexpr std::int64_t kRowsPerCall = Estoques::kRowsPerCall;
    static constexpr const char* kRows = "SELECT coalesce(max(rowid), 0) FROM korva_mat.movimento_estoque";
    static constexpr const char* kGroups = "SELECT coalesce(max(rowid), 0) FROM korva_mat.almoxarifado";

    // The quantity of (m, a) at date d, or nothing when this call answers
    // by itself (the warehouse not read yet).
    static std::optional<std::optional<double>> Answer(SessionCore& s, double m, double a, double d)
    {
        const auto [t, w] = Find(s, a, d);
        if (!w)
            return std::nullopt;
        if (!w->exists || !t->MaterialExists(s, m))
            return std::optional<double>();
        return std::optional<double>(ValueOf(w->quantidades, m, 0.0));
    }

private:
    // An existence lookup of a material against a row of reading them all.
    static constexpr std::int64_t kRowsPerMaterialLookup = 8;

    // Whether the material has its row: looked up one by one until the
    // lookups would have read the whole table, then from the table.
    bool MaterialExists(SessionCore& s, double m)
    {
        if (materials_)
            return materials_->Find(m) != nullptr;
        const std::int64_t limit = s.batchAfterCalls ? *s.batchAfterCalls : materialLimit(s);
        if (materialLookups_++ >= limit) {
            // Kept only once whole, as a warehouse's read.
            SortedTable<double, bool> codes;
            codes.Reserve(MaterialRows(s));
            SqlStatement st = s.Cached("SELECT codigo_material FROM korva_mat.material");
            while (st.Step())
                if (const auto k = NumericKey(st, 0))
                    codes.Add(*k, true);
            codes.Sort();
            materials_ = std::move(codes);
            return materials_->Find(m) != nullptr;
        }
        SqlStatement st = s.Cached("SELECT 1 FROM korva_mat.material WHERE codigo_material = ?1");
        st.Bind(1, m);
        return st.Step();
    }

    std::int64_t materialLimit(SessionCore& s) { return std::max(kFewCalls, MaterialRows(s) / kRowsPerMaterialLookup); }

    std::int64_t MaterialRows(SessionCore& s)
    {
        if (materialRows_ < 0)
            materialRows_ = RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.material");
        return materialRows_;
    }

    std::optional<SortedTable<double, bool>> materials_;
    std::int64_t materialLookups_ = 0;
    std::int64_t materialRows_ = -1;
};

// One company's average costs at a date: every material's last row.
struct CustosDaEmpresa {
    std::vector<std::pair<double, std::optional<double>>> custos; // material and cost, by material

    static CustosDaEmpresa Read(SessionCore& s, double c, double d)
    {
        CustosDaEmpresa out;
        // Each material's rows in the order the call reads them backwards
        // (date, cost): its last row is the call's first.
        SqlStatement st = s.Cached("SELECT codigo_material, custo_medio FROM korva_mat.custo_material INDEXED BY custo_material_empresa "
                                   "WHERE codigo_empresa = ?1 AND data <= ?2 ORDER BY codigo_material, data, custo_medio");
        st.Bind(1, c).Bind(2, d);
        while (st.Step()) {
            const auto m = NumericKey(st, 0);
            if (!m)
                continue;
            if (!out.custos.empty() && out.custos.back().first == *m)
                out.custos.back().second = st.Number(1);
            else
                out.custos.emplace_back(*m, st.Number(1));
        }
        return out;
    }
};

// The average costs of the companies a statement asks for at one date, read
// company by company: a statement that values stock rows asks for the costs
// of one warehouse's materials after another, all of one company. Needs the
// costs' company index: a database made before it keeps the pass over every
// key (CustosMedios).
class CustosPorEmpresa : public GroupReads<CustosPorEmpresa, CustosDaEmpresa> {
public:
    static constexpr SessionCore::Routine kRoutine = SessionCore::Routine::CustoMedio;
    static constexpr const char* kIndex = "custo_material_empresa";
    static constexpr std::int64_t kRowsPerCall = CustosMedios::kRowsPerCall;
    static constexpr const char* kRows = "SELECT coalesce(max(rowid), 0) FROM korva_mat.custo_material";
    static constexpr const char* kGroups = "SELECT coalesce(max(rowid), 0) FROM korva_fis.empresa";

    // The cost of (m, c) at date d, or nothing when this call answers by
    // itself (the company not read yet).
    static std::optional<std::optional<double>> Answer(SessionCore& s, double m, double c, double d)
    {
        const auto found = Find(s, c, d);
        if (!found.second)
            return std::nullopt;
        return ValueOf(found.second->custos, m, std::optional<double>());
    }
};

void CustoMedio(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto m = OptNumber(s, argv[0]);
    const auto d = OptDate(s, argv[1]);
    const auto c = OptNumber(s, argv[2]);
    if (!m || !d || !c)
        return sqlite3_result_null(ctx);
    AnswerRemembered(ctx, s, SessionCore::Routine::CustoMedio, {*m, *d, *c}, [&]() -> std::optional<double> {
        if (CustosPorEmpresa::Serves(s)) {
            if (const auto answer = CustosPorEmpresa::Answer(s, *m, *c, *d))
                return *answer;
        } else if (const CustosMedios* batch = BatchTable<CustosMedios>(ctx, s, 1, *d)) {
            const auto* v = batch->custos.Find({*m, *c});
            return v ? *v : std::nullopt;
        }
        SqlStatement st = s.Cached("SELECT custo_medio FROM korva_mat.custo_material WHERE codigo_material = ?1 AND codigo_empresa = ?2 AND data <= ?3 ORDER BY data DESC, custo_medio DESC LIMIT 1");
        st.Bind(1, *m).Bind(2, *c).Bind(3, *d);
        return st.Step() ? st.Number(0) : std::nullopt;
    });
}

std::optional<double> EstoqueAtualCall(sqlite3_context* ctx, SessionCore& s, double m, double a, double d)
{
    if (EstoquesPorAlmoxarifado::Serves(s)) {
        if (const auto answer = EstoquesPorAlmoxarifado::Answer(s, m, a, d))
            return *answer;
    } else if (const Estoques* batch = BatchTable<Estoques>(ctx, s, 2, d)) {
        return batch->Quantidade(m, a);
    }
    {
        SqlStatement st = s.Cached("SELECT (SELECT 1 FROM korva_mat.material WHERE codigo_material = ?1) AND (SELECT 1 FROM korva_mat.almoxarifado WHERE codigo_almoxarifado = ?2)");
        st.Bind(1, m).Bind(2, a);
        st.Step();
        const auto both = st.Number(0);
        if (!both || *both == 0)
            return std::nullopt;
    }
    SqlStatement movimentos = s.Cached("SELECT quantidade FROM korva_mat.movimento_estoque WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2 AND data <= ?3 ORDER BY data, quantidade");
    movimentos.Bind(1, m).Bind(2, a).Bind(3, d);
    return SumRows(movimentos);
}

void EstoqueAtual(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto m = OptNumber(s, argv[0]);
    const auto a = OptNumber(s, argv[1]);
    const auto d = OptDate(s, argv[2]);
    if (!m || !a || !d)
        return sqlite3_result_null(ctx);
    AnswerRemembered(ctx, s, SessionCore::Routine::EstoqueAtual, {*m, *a, *d}, [&] { return EstoqueAtualCall(ctx, s, *m, *a, *d); });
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
        Routine({"korva_fin", "pkg_titulo_receber", "valor_atualizado"}, "korva_r_valor_atualizado", 2, 2, false, V::Number, TitleRoutine<SessionCore::Routine::ValorAtualizado, ValorAtualizadoCall>),
        Routine({"korva_fin", "pkg_titulo_pagar", "valor_aberto"}, "korva_r_valor_aberto", 2, 2, false, V::Number, TitleRoutine<SessionCore::Routine::ValorAberto, ValorAbertoCall>),
        Routine({"korva_fin", "saldo_anterior"}, "korva_r_saldo_anterior", 2, 2, false, V::Number, SaldoAnterior),
        Routine({"korva_mat", "custo_medio"}, "korva_r_custo_medio", 3, 3, false, V::Number, CustoMedio),
        Routine({"korva_mat", "estoque_atual_almoxarifado"}, "korva_r_estoque_atual_almoxarifado", 3, 3, false, V::Number, EstoqueAtual),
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
