/*
 * Writes the title species, then draws each receivable with its interest, species, commitment and
 * receipts before storing the title row. The title comes last because its settlement day is known
 * only once the receipts are decided. Commitment numbers rest on c.empenhos, set by
 * GenerateAccounts.
 */
#include "server/admin/demo/DemoRows.h"

#include <algorithm>
#include <cmath>

namespace korva::server::demo {

// Title species, receivables of the three companies (origins F, O, D, T;
// some in a missing species, some booked to a missing commitment) and their
// receipts: about 40% settled in one or two parts, some partly received.
void GenerateReceivables(DemoContext& c)
{
    DemoRandom& rnd = c.rnd;
    const double first = c.first, today = c.today;
    const long empenhos = c.empenhos;
    {
        RowWriter esp(c.db, "INSERT INTO korva_fin.especie_titulo (sequencial_especie_titulo, descricao) VALUES (?1, ?2)");
        const char* especies[] = {"Duplicata", "Boleto", "Cheque", "Nota Promissória", "Carnê", "Cartão"};
        for (int i = 1; i <= 6; ++i)
            esp.Row({double(i), std::string(especies[i - 1])});
    }
    RowWriter tit(c.db, "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, sequencial_especie_titulo, codigo_empresa, codigo_empresa_local, origem, codigo_empenho, data_emissao, data_vencimento, data_baixa, valor_titulo, percentual_juros_mes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    RowWriter rec(c.db, "INSERT INTO korva_fin.recebimento_titulo (sequencial_titulo_receber, data, valor) VALUES (?1, ?2, ?3)");
    const long n = Scaled(5000, c.scale);
    for (long s = 1; s <= n; ++s) {
        const auto [company, origem, emissao, vencimento, valor] = DrawTitle(rnd, first, "FFFOOODDTT", 90, 50, 20000);
        // Monthly interest is zero for 30% of the titles, otherwise 0.1 to 3.0 in steps of a
        // tenth.
        const double juros = rnd.Chance(0.3) ? 0.0 : double(rnd.Range(1, 30)) / 10.0;
        const double especie = rnd.Chance(0.01) ? 99 : double(rnd.Range(1, 6));
        // Origins D and T always carry a commitment. The || stops early for them, so the extra
        // chance is drawn for F and O alone.
        const bool withEmpenho = origem == "D" || origem == "T" || rnd.Chance(0.2);
        DemoValue empenho;
        if (withEmpenho)
            empenho = double(rnd.Chance(0.02) ? empenhos + 1000 : rnd.Range(1, empenhos));
        DemoValue baixa;
        const double settleDay = std::min(today - 1, vencimento + double(rnd.Range(-10, 20)));
        if (rnd.Chance(0.4) && settleDay > emissao) {
            baixa = settleDay;
            // With 3 days or more, the first part falls strictly between issue and settlement: 3
            // days put it at issue + 1, 11 days at issue + 5.
            const bool twoParts = rnd.Chance(0.3) && settleDay - emissao > 2;
            if (twoParts) {
                // The first part is 40% in whole cents and the second is the rest, so both add up
                // to the title: 250.00 gives 100.00 and 150.00.
                const double part = std::round(valor * 40.0) / 100.0;
                rec.Row({double(s), emissao + std::floor((settleDay - emissao) / 2), part});
                rec.Row({double(s), settleDay, std::round((valor - part) * 100.0) / 100.0});
            } else {
                rec.Row({double(s), settleDay, valor});
            }
        } else if (rnd.Chance(0.25) && today - emissao > 2) {
            // A partial receipt of 30% leaves the title open, with baixa NULL.
            rec.Row({double(s), emissao + double(rnd.Range(1, static_cast<long>(today - emissao) - 1)), std::round(valor * 30.0) / 100.0});
        }
        tit.Row({double(s), especie, double(company), c.LocalOf(company), origem, empenho, emissao, vencimento, baixa, valor, juros});
    }
}

} // namespace korva::server::demo
