#include "server/routines/ValorAtualizado.h"

#include "server/NlsFormat.h"
#include "server/SessionCore.h"
#include "server/SqlFunction.h"
#include "server/SqlStatement.h"
#include "server/routines/PassTable.h"
#include "server/routines/RoutineArgs.h"
#include "server/routines/RowReads.h"
#include "server/routines/SortedTable.h"

#include <cmath>
#include <optional>

namespace korva::server::routines {

namespace {

// The formula: the updated value from the title's row and what it received
// up to d. Whole days = floor(d - due date); interest only when d is after
// the due date and both the due date and the rate are present.
std::optional<double> UpdatedValue(std::optional<double> valor, std::optional<double> vencimento,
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

} // namespace

// The pass: every receivable's row and what it received up to one date; the
// formula runs for the titles a statement asks for, as on the call-by-call
// path.
struct ValorAtualizadoPass {
    // Two descents (title, receipts) and a receipt or two; 3.7-5.3 us a call
    // against 0.3-0.4 us a row of the pass on the scale-100 demo data (a
    // ratio of 9 to 12), rounded down so that a statement over a part of the
    // titles keeps to its lookups.
    static constexpr std::int64_t kRowsPerCall = 7;
    struct Title {
        std::optional<double> valor, vencimento, juros;
        RowSum received;
    };
    SortedTable<double, Title> titles;
    double d = 0;

    std::optional<double> Value(double seq) const
    {
        const Title* t = titles.Find(seq);
        if (!t)
            return std::nullopt;
        return UpdatedValue(t->valor, t->vencimento, t->juros, t->received.Value(), d);
    }

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT (SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_receber) + (SELECT coalesce(max(rowid), 0) FROM korva_fin.recebimento_titulo)"); }

    static ValorAtualizadoPass Load(SessionCore& s, double d)
    {
        ValorAtualizadoPass out;
        out.d = d;
        {
            out.titles.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_receber"));
            SqlStatement st = s.Cached("SELECT sequencial_titulo_receber, valor_titulo, data_vencimento, percentual_juros_mes FROM korva_fin.titulo_receber ORDER BY sequencial_titulo_receber");
            while (st.Step())
                if (const auto seq = NumericKey(st, 0))
                    out.titles.Add(*seq, Title{st.Number(1), st.Number(2), st.Number(3), RowSum()});
            out.titles.Sort();
        }
        SqlStatement st = s.Cached("SELECT sequencial_titulo_receber, valor FROM korva_fin.recebimento_titulo WHERE data <= ?1 ORDER BY sequencial_titulo_receber, data, valor");
        st.Bind(1, d);
        SumPerKey<1>(st, [&](const std::array<double, 1>& seq, const RowSum& received) {
            if (Title* t = out.titles.Find(seq[0]))
                t->received = received;
        });
        return out;
    }
};

namespace {

// The call path: from the pass when there is one, else the title's row and
// its receipts up to d.
std::optional<double> Call(sqlite3_context* ctx, SessionCore& s, double seq, double d)
{
    if (const ValorAtualizadoPass* pass = PassTable<ValorAtualizadoPass>(ctx, s, 1, d))
        return pass->Value(seq);
    std::optional<double> valor, vencimento, juros;
    {
        SqlStatement st = s.Cached(CoveredLookup(s, "titulo_receber_valor",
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
    return UpdatedValue(valor, vencimento, juros, SumRows(recebimentos), d);
}

} // namespace

void ValorAtualizado::Body(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto seq = OptNumber(s, argv[0]);
    const auto d = OptDate(s, argv[1]);
    if (!seq || !d)
        return sqlite3_result_null(ctx);
    AnswerRemembered<ValorAtualizado>(ctx, s, {*seq, *d, 0}, [&] { return Call(ctx, s, *seq, *d); });
}

} // namespace korva::server::routines
