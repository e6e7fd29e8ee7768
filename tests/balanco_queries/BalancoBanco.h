#pragma once
// A small database for the balance sheet's queries: an empty database on the
// server the program runs on, a session on it as the host would hand over, the module's connection
// attached to that session, and a way to fill it with one case's rows and run
// the three queries the way the window does.
#include "Cenario.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/Session.h"
#include "tests/support/TestDatabase.h"

#include <memory>
#include <string>
#include <vector>


namespace korva::teste {

struct Execucao {
    double empresa = 0;
    double empresaLocal = 0;
    double de = kDe;
    double ate = kAte;
    double base = kBase;
    bool ocultarSaldoZero = false;
    std::vector<int> almoxarifados = {1, 2};
};

// A query's result as text: the column names, and each row's values joined
// by "|" in column order, "~" for an empty value, numbers rounded to 6
// places without trailing zeros.
struct Secao {
    std::vector<std::string> colunas;
    std::vector<db::FieldType> tipos;
    std::vector<std::string> linhas;
};
struct Balanco {
    Secao relatorio, estoque, passivo;
};

Secao LeSecao(db::Query& q);
std::string Num6(double v);

class BalancoBanco {
public:
    BalancoBanco();
    ~BalancoBanco();
    BalancoBanco(const BalancoBanco&) = delete;
    BalancoBanco& operator=(const BalancoBanco&) = delete;

    // Empties the data tables, then writes the rows every case shares (species 1,
    // bank 1 with agency 1, family 1 with group 1, warehouses 1 and 3 of company
    // 1 and 2 of company 2) and the case's own rows.
    void Prepara(const Cenario& cenario);
    // Writes the chosen warehouses under key 1 and opens the three queries.
    // leituraConsistente: the queries inside one consistent read, begun after
    // the keyed list is written, as the window runs them.
    Balanco Roda(const Execucao& execucao, bool leituraConsistente = false);

    db::DriverSession& Sessao() { return *sessao_; }
    // The session the cases' rows are written and removed with.
    db::DriverSession& Escrita();
    // The session of the embedded server (nullptr on PostgreSQL).
    server::Session* SessaoEmbutida();
    const std::string& Local() const { return database_.Location(); }

private:
    void grava(const Linha& linha);

    test::TestDatabase database_{"balanco"};
    std::unique_ptr<db::DriverSession> sessao_;
    // Writes and removes the cases' rows, of any company (TestDatabase::OwnerLogin).
    std::unique_ptr<db::DriverSession> dono_;
    std::unique_ptr<db::Database> banco_;
};

} // namespace korva::teste
