#include "server/routines/CustoMedio.h"

#include "server/SessionCore.h"
#include "server/SqlFunction.h"
#include "server/SqlStatement.h"
#include "server/routines/GroupReader.h"
#include "server/routines/PassTable.h"
#include "server/routines/RoutineArgs.h"
#include "server/routines/RowReads.h"
#include "server/routines/SortedTable.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace korva::server::routines {

// The pass: every material's average cost per company at one date, the last
// row of each (material, company) in the order the call's own lookup reads
// backwards. Serves a database without the costs' company index.
struct CustoMedioPass {
    // One descent and a row, but with the statement run around it a call
    // costs 2.5-2.8 us against 0.2 us a row of the pass (a ratio of 9 to 11),
    // rounded down as for the titles.
    static constexpr std::int64_t kRowsPerCall = 8;
    SortedTable<std::array<double, 2>, std::optional<double>> costs;

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.custo_material"); }

    static CustoMedioPass Load(SessionCore& s, double d)
    {
        CustoMedioPass out;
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
                out.costs.Add(current, custo);
            current = key;
            custo = st.Number(2);
            open = true;
        }
        if (open)
            out.costs.Add(current, custo);
        out.costs.Sort();
        return out;
    }
};

// One company's average costs at a date: every material's last row.
struct CompanyCosts {
    std::vector<std::pair<double, std::optional<double>>> costs; // material and cost, by material

    static CompanyCosts Read(SessionCore& s, double c, double d)
    {
        CompanyCosts out;
        // Each material's rows in the order the call reads them backwards
        // (date, cost): its last row is the call's first.
        SqlStatement st = s.Cached("SELECT codigo_material, custo_medio FROM korva_mat.custo_material INDEXED BY custo_material_empresa "
                                   "WHERE codigo_empresa = ?1 AND data <= ?2 ORDER BY codigo_material, data, custo_medio");
        st.Bind(1, c).Bind(2, d);
        while (st.Step()) {
            const auto m = NumericKey(st, 0);
            if (!m)
                continue;
            if (!out.costs.empty() && out.costs.back().first == *m)
                out.costs.back().second = st.Number(1);
            else
                out.costs.emplace_back(*m, st.Number(1));
        }
        return out;
    }
};

// The group reader: the average costs of the companies a statement asks for
// at one date, read company by company: a statement that values stock rows
// asks for the costs of one warehouse's materials after another, all of one
// company. Needs the costs' company index (led by the company): a database
// made before it keeps the pass over every key (CustoMedioPass).
class CustoMedioByCompany : public GroupReader<CustoMedioByCompany, CompanyCosts> {
public:
    static constexpr const char* kIndex = "custo_material_empresa";
    static constexpr std::int64_t kRowsPerCall = CustoMedioPass::kRowsPerCall;
    static constexpr const char* kRows = "SELECT coalesce(max(rowid), 0) FROM korva_mat.custo_material";
    static constexpr const char* kGroups = "SELECT coalesce(max(rowid), 0) FROM korva_fis.empresa";

    // The cost of (m, c) at date d, or nothing when this call answers by
    // itself (the company not read yet).
    static std::optional<std::optional<double>> Answer(SessionCore& s, double m, double c, double d)
    {
        const auto found = Find(s, c, d);
        if (!found.second)
            return std::nullopt;
        return ValueOf(found.second->costs, m, std::optional<double>());
    }
};

namespace {

// The call path: from the company's read or the pass when there is one, else
// the latest row up to d.
std::optional<double> Call(sqlite3_context* ctx, SessionCore& s, double m, double d, double c)
{
    if (CustoMedioByCompany::Serves(s)) {
        if (const auto answer = CustoMedioByCompany::Answer(s, m, c, d))
            return *answer;
    } else if (const CustoMedioPass* pass = PassTable<CustoMedioPass>(ctx, s, 1, d)) {
        const auto* v = pass->costs.Find({m, c});
        return v ? *v : std::nullopt;
    }
    SqlStatement st = s.Cached("SELECT custo_medio FROM korva_mat.custo_material WHERE codigo_material = ?1 AND codigo_empresa = ?2 AND data <= ?3 ORDER BY data DESC, custo_medio DESC LIMIT 1");
    st.Bind(1, m).Bind(2, c).Bind(3, d);
    return st.Step() ? st.Number(0) : std::nullopt;
}

} // namespace

void CustoMedio::Body(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto m = OptNumber(s, argv[0]);
    const auto d = OptDate(s, argv[1]);
    const auto c = OptNumber(s, argv[2]);
    if (!m || !d || !c)
        return sqlite3_result_null(ctx);
    AnswerRemembered<CustoMedio>(ctx, s, {*m, *d, *c}, [&] { return Call(ctx, s, *m, *d, *c); });
}

} // namespace korva::server::routines
