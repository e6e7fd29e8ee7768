/*
 * Fills the bank tables from the shared random sequence, parents before children, so that an
 * agency picks from the bank codes and an account from the agency numbers already written. The
 * movements of an account are drawn straight after its own row, inside the same loop. One draw
 * more or less here therefore changes the rows that follow, those of GenerateStock included.
 */
#include "server/admin/demo/DemoRows.h"

#include <utility>

namespace korva::server::demo {

// Banks, agencies, current accounts (some inactive, some outside the cash
// flow, one pointing at a missing agency) and a year of daily movements.
void GenerateBanks(DemoContext& c)
{
    DemoRandom& rnd = c.rnd;
    RowWriter ins(c.db, "INSERT INTO korva_fin.banco (codigo_banco, nome) VALUES (?1, ?2)");
    const std::pair<int, const char*> bancos[] = {{1, "Banco do Brasil"}, {33, "Santander"}, {104, "Caixa Econômica Federal"}, {237, "Bradesco"},
                                                  {341, "Itaú Unibanco"}, {748, "Sicredi"}, {756, "Sicoob"}, {77, "Banco Inter"}};
    for (const auto& [code, name] : bancos)
        ins.Row({double(code), std::string(name)});
    RowWriter ag(c.db, "INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, nome) VALUES (?1, ?2, ?3)");
    // The codes of bancos again, for picking by index. Range(0, 7) spans the whole array, so
    // adding or removing a bank means changing both lists and that bound.
    const int codes[] = {1, 33, 104, 237, 341, 748, 756, 77};
    const long agencias = Scaled(12, c.scale);
    for (long a = 1; a <= agencias; ++a)
        ag.Row({double(a), double(codes[rnd.Range(0, 7)]), "Agência " + std::to_string(1000 + a)});
    RowWriter cc(c.db, "INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, codigo_empresa, numero_conta, digito, nome, ativa, incide_fluxo, saldo_inicial) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    RowWriter sc(c.db, "INSERT INTO korva_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito, valor_credito) VALUES (?1, ?2, ?3, ?4)");
    // Scale 1 gives 20 accounts, just enough to reach the one with the missing agency (12 + 500 =
    // 512). At scale 0.5 there are ten accounts and no such row.
    const long contasCorrente = Scaled(20, c.scale);
    const char* nomes[] = {"Movimento", "Cobrança", "Folha de Pagamento", "Aplicação", "Impostos", "Fornecedores", "Vendas", "Reserva"};
    for (long conta = 1; conta <= contasCorrente; ++conta) {
        // The last account of the first batch points at an agency that does not exist.
        const double agencia = conta == 20 ? double(agencias + 500) : double(rnd.Range(1, agencias));
        DemoValue digito = rnd.Chance(0.7) ? DemoValue(std::to_string(rnd.Range(0, 9))) : DemoValue();
        const std::string ativa = rnd.Chance(0.85) ? "S" : "N";
        const double fluxo = rnd.Chance(0.85) ? 1 : 0;
        const double inicial = rnd.Chance(0.1) ? -rnd.Money(0, 5000) : rnd.Money(0, 100000);
        cc.Row({double(conta), agencia, double(rnd.Range(1, 3)), std::to_string(10000 + rnd.Range(0, 89999)), digito,
                std::string(nomes[conta % 8]) + " " + std::to_string(conta), ativa, fluxo, inicial});
        // Runs over 365 days and stops before today. A day is skipped with a chance of 30%, which
        // leaves about 255 movements an account.
        for (double day = c.first; day < c.today; day += 1) {
            if (!rnd.Chance(0.7))
                continue;
            sc.Row({double(conta), day, rnd.Money(0, 8000), rnd.Money(0, 8500)});
        }
    }
}

} // namespace korva::server::demo
