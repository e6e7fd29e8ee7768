/*
 * Draws each payable with DrawTitle, then its payment, its cost rows and last the title row
 * itself. The commitments come from 1..c.empenhos, so GenerateAccounts must have run.
 */
#include "server/admin/demo/DemoRows.h"

#include <algorithm>
#include <cmath>

namespace korva::server::demo {

// Payables of the three companies (origins M, O, D, T) with their payments
// and 0, 1 or 2 cost rows booked to commitments.
void GeneratePayables(DemoContext& c)
{
    DemoRandom& rnd = c.rnd;
    const double first = c.first, today = c.today;
    RowWriter tit(c.db, "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, origem, data_emissao, data_vencimento, data_baixa, valor_titulo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    RowWriter pag(c.db, "INSERT INTO korva_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor) VALUES (?1, ?2, ?3)");
    RowWriter cus(c.db, "INSERT INTO korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) VALUES (?1, ?2, ?3)");
    const long n = Scaled(3000, c.scale);
    for (long s = 1; s <= n; ++s) {
        const auto [company, origem, emissao, vencimento, valor] = DrawTitle(rnd, first, "MMMOOODDTT", 60, 100, 30000);
        DemoValue baixa;
        // Payments lie in the past: the day is capped at yesterday. A title issued yesterday can
        // therefore not be settled, as payDay must be after the issue day.
        const double payDay = std::min(today - 1, vencimento + double(rnd.Range(-5, 10)));
        if (rnd.Chance(0.45) && payDay > emissao) {
            baixa = payDay;
            pag.Row({double(s), payDay, valor});
        } else if (rnd.Chance(0.2) && today - emissao > 2) {
            pag.Row({double(s), emissao + double(rnd.Range(1, static_cast<long>(today - emissao) - 1)), std::round(valor * 50.0) / 100.0});
        }
        // Works out at 25% without cost rows, about 56% with one and 19% with two.
        const long costRows = rnd.Chance(0.25) ? 0 : rnd.Chance(0.75) ? 1 : 2;
        for (long k = 0; k < costRows; ++k)
            cus.Row({double(s), double(rnd.Range(1, c.empenhos)), costRows == 1 ? valor : std::round(valor * 50.0) / 100.0});
        tit.Row({double(s), double(company), c.LocalOf(company), origem, emissao, vencimento, baixa, valor});
    }
}

} // namespace korva::server::demo
