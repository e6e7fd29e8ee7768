#include "server/admin/demo/DemoRows.h"

#include <cmath>
#include <cstdio>

namespace korva::server::demo {

// Accounting accounts, commitment groups (types A, P, R and none) and the
// commitments the titles are booked to.
void GenerateAccounts(DemoContext& c)
{
    DemoRandom& rnd = c.rnd;
    c.contas = Scaled(40, std::sqrt(c.scale));
    {
        RowWriter ins(c.db, "INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao) VALUES (?1, ?2, ?3)");
        const char* kinds[] = {"Clientes", "Fornecedores", "Impostos a Recuperar", "Adiantamentos", "Empréstimos", "Serviços Contratados", "Obras", "Convênios"};
        for (long i = 1; i <= c.contas; ++i) {
            // Codes as short as the suite's chart of accounts ("1.2.07"), so
            // the printed account column shows them whole.
            char code[32];
            std::snprintf(code, sizeof code, "%ld.%ld.%02ld", 1 + i % 2, 1 + i % 4, i);
            ins.Row({double(i), std::string(code), std::string(kinds[i % 8]) + " " + std::to_string(i)});
        }
    }
    {
        RowWriter ins(c.db, "INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (?1, ?2, ?3)");
        const char* tipos[] = {"A", "A", "P", "P", "R", "R", nullptr, "A", "P", nullptr};
        for (int g = 1; g <= 10; ++g)
            ins.Row({double(g), "Grupo de empenho " + std::to_string(g), tipos[g - 1] ? DemoValue(std::string(tipos[g - 1])) : DemoValue()});
    }
    c.empenhos = Scaled(200, c.scale);
    RowWriter ins(c.db, "INSERT INTO korva_ger.empenho (codigo_empenho, codigo_grupo_empenho, codigo_conta_contabil, descricao) VALUES (?1, ?2, ?3, ?4)");
    for (long e = 1; e <= c.empenhos; ++e) {
        // A few commitments point at a group that does not exist, some have no account.
        const double grupo = rnd.Chance(0.02) ? 99 : double(rnd.Range(1, 10));
        ins.Row({double(e), grupo, Opt(!rnd.Chance(0.1), double(rnd.Range(1, c.contas))), "Empenho " + std::to_string(e)});
    }
}

} // namespace korva::server::demo
