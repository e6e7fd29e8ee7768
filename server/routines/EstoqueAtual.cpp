#include "server/routines/EstoqueAtual.h"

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

// The pass: every (material, warehouse) quantity at one date; NULL for a
// material or a warehouse without its row. Serves a database without the
// movements' warehouse index.
struct EstoqueAtualPass {
    // Three descents (material, warehouse, movements) and the movements of
    // the pair; about 4.2 us a call against 0.2 us a row of the pass.
    static constexpr std::int64_t kRowsPerCall = 18;
    SortedTable<double, bool> materials;
    SortedTable<double, bool> warehouses;
    SortedTable<std::array<double, 2>, RowSum> quantities;

    std::optional<double> Quantity(double m, double a) const
    {
        if (!materials.Find(m) || !warehouses.Find(a))
            return std::nullopt;
        const RowSum* q = quantities.Find({m, a});
        return q ? q->Value() : 0.0;
    }

    static std::int64_t Rows(SessionCore& s) { return RowCount(s, "SELECT (SELECT coalesce(max(rowid), 0) FROM korva_mat.material) + (SELECT coalesce(max(rowid), 0) FROM korva_mat.movimento_estoque)"); }

    static EstoqueAtualPass Load(SessionCore& s, double d)
    {
        EstoqueAtualPass out;
        auto codes = [&s](const char* sql, SortedTable<double, bool>& into) {
            SqlStatement st = s.Cached(sql);
            while (st.Step())
                if (const auto k = NumericKey(st, 0))
                    into.Add(*k, true);
            into.Sort();
        };
        out.materials.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.material"));
        // A pair with movements is, as a rule, a stock row.
        out.quantities.Reserve(RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.estoque"));
        codes("SELECT codigo_material FROM korva_mat.material", out.materials);
        codes("SELECT codigo_almoxarifado FROM korva_mat.almoxarifado", out.warehouses);
        SqlStatement st = s.Cached("SELECT codigo_material, codigo_almoxarifado, quantidade FROM korva_mat.movimento_estoque WHERE data <= ?1 ORDER BY codigo_material, codigo_almoxarifado, data, quantidade");
        st.Bind(1, d);
        SumPerKey<2>(st, [&](const std::array<double, 2>& key, const RowSum& q) { out.quantities.Add(key, q); });
        out.quantities.Sort();
        return out;
    }
};

// One warehouse's stock at a date: every material's quantity.
struct WarehouseStock {
    bool exists = false;
    std::vector<std::pair<double, double>> quantities; // material and quantity, by material

    static WarehouseStock Read(SessionCore& s, double a, double d)
    {
        WarehouseStock out;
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
        SumPerKey<1>(st, [&](const std::array<double, 1>& m, const RowSum& q) { out.quantities.emplace_back(m[0], q.Value()); });
        return out;
    }
};

// The group reader: the stock of the warehouses a statement asks for at one
// date, read warehouse by warehouse: a statement values a warehouse's stock
// rows one after another. Needs the movements' warehouse index: a database
// made before it keeps the pass over every key (EstoqueAtualPass).
class EstoqueAtualByWarehouse : public GroupReader<EstoqueAtualByWarehouse, WarehouseStock> {
public:
    static constexpr const char* kIndex = "movimento_estoque_almoxarifado";
    static constexpr std::int64_t kRowsPerCall = EstoqueAtualPass::kRowsPerCall;
    static constexpr const char* kRows = "SELECT coalesce(max(rowid), 0) FROM korva_mat.movimento_estoque";
    static constexpr const char* kGroups = "SELECT coalesce(max(rowid), 0) FROM korva_mat.almoxarifado";

    // The quantity of (m, a) at date d, or nothing when this call answers
    // by itself (the warehouse not read yet).
    static std::optional<std::optional<double>> Answer(SessionCore& s, double m, double a, double d)
    {
        const auto [t, w] = Find(s, a, d);
        if (!w)
            return std::nullopt;
        if (!w->exists || !t->materialExists(s, m))
            return std::optional<double>();
        return std::optional<double>(ValueOf(w->quantities, m, 0.0));
    }

private:
    // An existence lookup of a material against a row of reading them all.
    static constexpr std::int64_t kRowsPerMaterialLookup = 8;

    // Whether the material has its row: looked up one by one until the
    // lookups would have read the whole table, then from the table.
    bool materialExists(SessionCore& s, double m)
    {
        if (materials_)
            return materials_->Find(m) != nullptr;
        const std::int64_t limit = s.Routines().Policy().LookupsBeforeTable(kRowsPerMaterialLookup, [&] { return materialRows(s); });
        if (materialLookups_++ >= limit) {
            // Kept only once whole, as a warehouse's read.
            SortedTable<double, bool> codes;
            codes.Reserve(materialRows(s));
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

    std::int64_t materialRows(SessionCore& s)
    {
        if (materialRows_ < 0)
            materialRows_ = RowCount(s, "SELECT coalesce(max(rowid), 0) FROM korva_mat.material");
        return materialRows_;
    }

    std::optional<SortedTable<double, bool>> materials_;
    std::int64_t materialLookups_ = 0;
    std::int64_t materialRows_ = -1;
};

namespace {

// The call path: from the warehouse's read or the pass when there is one,
// else the material's and the warehouse's rows and the pair's movements up
// to d.
std::optional<double> Call(sqlite3_context* ctx, SessionCore& s, double m, double a, double d)
{
    if (EstoqueAtualByWarehouse::Serves(s)) {
        if (const auto answer = EstoqueAtualByWarehouse::Answer(s, m, a, d))
            return *answer;
    } else if (const EstoqueAtualPass* pass = PassTable<EstoqueAtualPass>(ctx, s, 2, d)) {
        return pass->Quantity(m, a);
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

} // namespace

void EstoqueAtual::Body(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionCore& s = SessionOf(ctx);
    const auto m = OptNumber(s, argv[0]);
    const auto a = OptNumber(s, argv[1]);
    const auto d = OptDate(s, argv[2]);
    if (!m || !a || !d)
        return sqlite3_result_null(ctx);
    AnswerRemembered<EstoqueAtual>(ctx, s, {*m, *a, *d}, [&] { return Call(ctx, s, *m, *a, *d); });
}

} // namespace korva::server::routines
