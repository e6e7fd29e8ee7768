#include "server/routines/ValorAberto.h"

#include "server/NlsFormat.h"
#include "server/SessionCore.h"
#include "server/SqlFunction.h"
#include "server/SqlStatement.h"
#include "server/routines/PassTable.h"
#include "server/routines/RoutineArgs.h"
#include "server/routines/RowReads.h"
#include "server/routines/SortedTable.h"

#include <optional>

namespace korva::server::routines {

namespace {

// The formula: the open amount from the title's row and what was paid up to d.
std::optional<double> OpenAmount(std::optional<double> valor, double pago)
{
    if (!valor)
        return std::nullopt;
    return RoundHalfAway(Significant15(*valor - pago), 2);
}

} // namespace

// The pass: every payable's amount and what was paid up to one date.
struct ValorAbertoPass {
    // Two descents (title, payments) and a payment or two; about 3 us a call
    // against 0.1 us a row of the pass (its rows are narrow).
    static constexpr std::int64_t kRowsPerCall = 20;
    struct Title {
        std::optional<double> valor;
        RowSum paid;
    };
    SortedTable<double, Title> titles;

    std::optional<double> Value(double seq) const
    {
        const Title* t = titles.Find(seq);
        return t ? OpenAmount(t->valor, t->paid.Value()) : std::nullopt;
    }

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT (SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_pagar) + (SELECT coalesce(max(rowid), 0) FROM korva_fin.pagamento_titulo)"); }

    static ValorAbertoPass Load(SessionCore& s, double d)
    {
        ValorAbertoPass out;
        {
            out.titles.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_fin.titulo_pagar"));
            SqlStatement st = s.Cached("SELECT sequencial_titulo_pagar, valor_titulo FROM korva_fin.titulo_pagar ORDER BY sequencial_titulo_pagar");
            while (st.Step())
                if (const auto seq = NumericKey(st, 0))
                    out.titles.Add(*seq, Title{st.Number(1), RowSum()});
            out.titles.Sort();
        }
        SqlStatement st = s.Cached("SELECT sequencial_titulo_pagar, valor FROM korva_fin.pagamento_titulo WHERE data <= ?1 ORDER BY sequencial_titulo_pagar, data, valor");
        st.Bind(1, d);
        SumPerKey<1>(st, [&](const std::array<double, 1>& seq, const RowSum& paid) {
            if (Title* t = out.titles.Find(seq[0]))
                t->paid = paid;
        });
        return out;
    }
};

namespace {

// The call path: from the pass when there is one, else the title's amount
// and its payments up to d.
std::optional<double> Call(sqlite3_context* ctx, SessionCore& s, double seq, double d)
{
    if (const ValorAbertoPass* pass = PassTable<ValorAbertoPass>(ctx, s, 1, d))
        return pass->Value(seq);
    std::optional<double> valor;
    {
        SqlStatement st = s.Cached(CoveredLookup(s, "titulo_pagar_valor",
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
    return OpenAmount(valor, SumRows(pagamentos));
}

} // namespace

void ValorAberto::Body(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto seq = OptNumber(s, argv[0]);
    const auto d = OptDate(s, argv[1]);
    if (!seq || !d)
        return sqlite3_result_null(ctx);
    AnswerRemembered<ValorAberto>(ctx, s, {*seq, *d, 0}, [&] { return Call(ctx, s, *seq, *d); });
}

} // namespace korva::server::routines
