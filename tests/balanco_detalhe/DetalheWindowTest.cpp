// The rows a line of the balance sheet opens add up to the line: for every
// line of a demo database's run that opens (receivables, inventory, payables,
// each account on its side), the detail window's total equals the printed
// figure, on either server; rows past the end open nothing.
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "reports/balanco/TF_DetalheBalanco.h"
#include "tests/support/TestDatabase.h"
#include "tools/balanco/BalancoRun.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korva;

TEST(DetalheBalanco, EveryOpenedLineSumsToItsFigure)
{
    server::DemoOptions o;
    o.scale = 0.1;
    o.today = std::floor(Date().value);
    const test::TestDatabase database("detalhe", o);
    auto session = database.Login();
    db::Database conexao("Data_Base");
    conexao.AttachHandle(session->Handle());

    tools::BalancoOptions opt;
    opt.empresa = 1;
    opt.de = TDateTime(o.today - 365);
    opt.ate = TDateTime(o.today);
    opt.base = TDateTime(o.today);
    opt.almoxarifados = {"1", "2", "3"};
    balanco::TBalancoQueries queries;
    const balanco::BalancoParametros p = tools::AbreBalanco(opt, queries);

    struct Fonte {
        db::Query& q;
        bool relatorio;
        const char* grupo;
    };
    int abertas = 0;
    for (const Fonte& f : {Fonte{queries.Qr_Relatorio, true, "ATIVO"}, Fonte{queries.Qr_Estoque, false, "ATIVO"},
                           Fonte{queries.Qr_Passivo, false, "PASSIVO"}}) {
        int linhas = 0;
        for (f.q.First(); !f.q.Eof(); f.q.Next())
            ++linhas;
        for (int row = 0; row < linhas; ++row) {
            const std::optional<balanco::LinhaAberta> l = balanco::LinhaQueAbre(f.q, f.relatorio, f.grupo, row);
            if (!l) {
                EXPECT_TRUE(f.relatorio && row > 0) << f.grupo << " row " << row; // a bank account
                continue;
            }
            balanco::TF_DetalheBalanco janela;
            janela.Abre(l->detalhe, p, l->conta, l->texto, l->figura, l->grupo);
            EXPECT_TRUE(janela.Confere()) << l->texto.toStdString() << ": " << janela.Total() << " vs " << l->figura;
            EXPECT_NE(janela.windowTitle().indexOf(l->texto), -1);
            ++abertas;
        }
        EXPECT_FALSE(balanco::LinhaQueAbre(f.q, f.relatorio, f.grupo, linhas).has_value());
    }
    EXPECT_GE(abertas, 5);
}
