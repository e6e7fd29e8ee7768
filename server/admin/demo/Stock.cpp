/*
 * Fills warehouses, families and groups first, then walks the materials, writing for each its
 * products, stock places, movements and average costs. Within a material, the places drawn decide
 * which companies get cost rows, through the costed flags. The counts of warehouses and families
 * bound the later draws, so those tables and the loops over them must stay in step.
 */
#include "server/admin/demo/DemoRows.h"

#include <cmath>

namespace korva::server::demo {

// Warehouses (every fourth inactive), families with four groups each, and
// materials with their products, stock places, movements and average costs
// through the year.
void GenerateStock(DemoContext& c)
{
    DemoRandom& rnd = c.rnd;
    const double first = c.first, today = c.today;
    const long almoxarifados = Scaled(10, c.scale);
    {
        RowWriter ins(c.db, "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, ativo) VALUES (?1, ?2, ?3, ?4)");
        for (long a = 1; a <= almoxarifados; ++a)
            ins.Row({double(a), double(1 + (a - 1) % 3), "Almoxarifado " + std::to_string(a), double(a % 4 == 0 ? 0 : 1)});
    }
    const long familias = Scaled(15, c.scale);
    {
        RowWriter fam(c.db, "INSERT INTO korva_mat.familia (codigo_familia, descricao) VALUES (?1, ?2)");
        RowWriter gru(c.db, "INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, descricao) VALUES (?1, ?2, ?3)");
        for (long f = 1; f <= familias; ++f) {
            fam.Row({double(f), "Família " + std::to_string(f)});
            for (long g = 1; g <= 4; ++g)
                gru.Row({double(f), double(g), "Grupo " + std::to_string(f) + "." + std::to_string(g)});
        }
    }
    RowWriter mat(c.db, "INSERT INTO korva_mat.material (codigo_material, codigo_familia, codigo_grupo, descricao, aplicacao_direta) VALUES (?1, ?2, ?3, ?4, ?5)");
    RowWriter pro(c.db, "INSERT INTO korva_ven.produto (codigo_produto, codigo_material, descricao) VALUES (?1, ?2, ?3)");
    // The places of a material are drawn independently and can name the same warehouse twice; OR
    // IGNORE keeps the one stock row.
    RowWriter est(c.db, "INSERT OR IGNORE INTO korva_mat.estoque (codigo_almoxarifado, codigo_material) VALUES (?1, ?2)");
    RowWriter mov(c.db, "INSERT INTO korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) VALUES (?1, ?2, ?3, ?4)");
    RowWriter cus(c.db, "INSERT INTO korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio) VALUES (?1, ?2, ?3, ?4)");
    const long materiais = Scaled(2000, c.scale);
    long produto = 0;
    for (long m = 1; m <= materiais; ++m) {
        // Some materials name a group missing under their family.
        const double grupo = rnd.Chance(0.02) ? 9 : double(rnd.Range(1, 4));
        DemoValue aplicacao;
        // About 3% stay NULL, and about 3% of the others are 1.
        if (!rnd.Chance(0.03))
            aplicacao = double(rnd.Chance(0.03) ? 1 : 0);
        mat.Row({double(m), double(rnd.Range(1, familias)), grupo, "Material " + std::to_string(m), aplicacao});
        const long produtos = rnd.Chance(0.3) ? 0 : rnd.Chance(0.8) ? 1 : 2;
        // Values in braces are evaluated left to right, so the name uses the number already raised
        // by ++produto.
        for (long p = 0; p < produtos; ++p)
            pro.Row({double(++produto), double(m), "Produto " + std::to_string(produto)});
        // Unit costs of a trading company's stock: with them the inventory
        // stands beside the receivables, not ten times above them.
        const double base = rnd.Money(1, 30);
        // Indexed by company 1 to 3; slot 0 is unused.
        bool costed[4] = {false, false, false, false};
        const long lugares = rnd.Range(1, 3);
        for (long l = 0; l < lugares; ++l) {
            const long a = rnd.Range(1, almoxarifados);
            est.Row({double(a), double(m)});
            // Must match the company formula of the warehouse rows: warehouse 5 belongs to 1 + 4 %
            // 3 = 2.
            costed[1 + (a - 1) % 3] = true;
            double day = first + double(rnd.Range(0, 60));
            double saldo = 0;
            while (day < today) {
                // An empty place can only receive, and an issue takes at most what is there, so
                // saldo never drops below zero. With 30 in stock an issue is between 1 and 30.
                const double q = saldo <= 0 || rnd.Chance(0.4) ? double(rnd.Range(5, 200)) : -double(rnd.Range(1, static_cast<long>(saldo)));
                saldo += q;
                // The fraction is the hour, from 8:00 to 17:00; day itself stays whole days apart.
                mov.Row({double(a), double(m), day + double(rnd.Range(8, 17)) / 24.0, q});
                day += double(rnd.Range(20, 90));
            }
        }
        for (int company = 1; company <= 3; ++company) {
            if (!costed[company])
                continue;
            double day = first + double(rnd.Range(0, 90));
            double custo = base;
            while (day < today) {
                cus.Row({double(m), double(company), day, custo});
                // Each step moves the cost by -5% to +7%, kept to four decimals: 10.00 with a
                // middle draw of 0.5 becomes 10.10. The first row has the base cost unchanged.
                custo = std::round(custo * (0.95 + rnd.Unit() * 0.12) * 10000.0) / 10000.0;
                day += double(rnd.Range(60, 150));
            }
        }
    }
}

} // namespace korva::server::demo
