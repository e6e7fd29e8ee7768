#include "server/DemoData.h"

#include "platform/core/Exception.h"
#include "server/LogoImage.h"
#include "server/PasswordHash.h"
#include "server/RuntimeFunctions.h"
#include "server/Schema.h"
#include "server/Server.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace korva::server {

namespace {

const char* const kUpperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char* const kDemoAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

// splitmix64: small, fast and the same on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    long range(long lo, long hi) { return lo + static_cast<long>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    bool chance(double p) { return unit() < p; }
    // Money with cents.
    double money(double lo, double hi) { return std::round((lo + unit() * (hi - lo)) * 100.0) / 100.0; }

private:
    std::uint64_t state_;
};

using Value = std::variant<std::monostate, double, std::string, std::vector<unsigned char>>;

// One prepared INSERT reused for every row of a table.
class Inserter {
public:
    Inserter(sqlite3* db, const std::string& sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw EDatabaseError(std::string("ORA-00600: internal error: ") + sqlite3_errmsg(db));
    }
    ~Inserter() { sqlite3_finalize(st_); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    void row(std::initializer_list<Value> values)
    {
        int i = 1;
        for (const Value& v : values) {
            if (const double* d = std::get_if<double>(&v)) {
                if (*d == std::floor(*d) && std::fabs(*d) < 1e15)
                    sqlite3_bind_int64(st_, i, static_cast<sqlite3_int64>(*d));
                else
                    sqlite3_bind_double(st_, i, *d);
            } else if (const std::string* s = std::get_if<std::string>(&v)) {
                sqlite3_bind_text(st_, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            } else if (const auto* b = std::get_if<std::vector<unsigned char>>(&v)) {
                sqlite3_bind_blob(st_, i, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(st_, i);
            }
            ++i;
        }
        if (sqlite3_step(st_) != SQLITE_DONE)
            throw EDatabaseError(std::string("ORA-00600: internal error: ") + sqlite3_errmsg(db_));
        sqlite3_reset(st_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

long Scaled(double base, double scale)
{
    const long n = std::lround(base * scale);
    return n < 1 ? 1 : n;
}

Value Opt(bool present, double v) { return present ? Value(v) : Value(); }

std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

void Generate(sqlite3* db, double scale, std::uint64_t seed, double today)
{
    Random rnd(seed * 0x100000001B3ULL ^ static_cast<std::uint64_t>(today));
    const double first = today - 365; // the twelve months before the day of generation

    // Companies 1..3 with logos; 4..6 are their branches (local companies).
    {
        Inserter ins(db, "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES (?1, ?2, ?3)");
        const char* names[] = {"Korva Comércio e Indústria Ltda", "Metalúrgica São João S.A.", "Távola Serviços Técnicos Ltda",
                               "Korva Comércio - Filial Norte", "Metalúrgica São João - Filial Sul", "Távola Serviços - Filial Oeste"};
        for (int c = 1; c <= 6; ++c) {
            Value logo = c <= 3 ? Value(Bytes(MakeLogoBmp(96, 48, seed + static_cast<std::uint64_t>(c)))) : Value();
            ins.row({double(c), std::string(names[c - 1]), logo});
        }
    }
    const auto localOf = [&](long company) { return double(rnd.chance(0.5) ? company : company + 3); };

    // Accounting accounts and commitments.
    const long contas = Scaled(40, std::sqrt(scale));
    {
        Inserter ins(db, "INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao) VALUES (?1, ?2, ?3)");
        const char* kinds[] = {"Clientes", "Fornecedores", "Impostos a Recuperar", "Adiantamentos", "Empréstimos", "Serviços Contratados", "Obras", "Convênios"};
        for (long i = 1; i <= contas; ++i) {
            // Codes as short as the suite's chart of accounts ("1.2.07"), so
            // the printed account column shows them whole.
            char code[32];
            std::snprintf(code, sizeof code, "%ld.%ld.%02ld", 1 + i % 2, 1 + i % 4, i);
            ins.row({double(i), std::string(code), std::string(kinds[i % 8]) + " " + std::to_string(i)});
        }
    }
    {
        Inserter ins(db, "INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (?1, ?2, ?3)");
        const char* tipos[] = {"A", "A", "P", "P", "R", "R", nullptr, "A", "P", nullptr};
        for (int g = 1; g <= 10; ++g)
            ins.row({double(g), "Grupo de empenho " + std::to_string(g), tipos[g - 1] ? Value(std::string(tipos[g - 1])) : Value()});
    }
    const long empenhos = Scaled(200, scale);
    {
        Inserter ins(db, "INSERT INTO korva_ger.empenho (codigo_empenho, codigo_grupo_empenho, codigo_conta_contabil, descricao) VALUES (?1, ?2, ?3, ?4)");
        for (long e = 1; e <= empenhos; ++e) {
            // A few commitments point at a group that does not exist, some have no account.
            const double grupo = rnd.chance(0.02) ? 99 : double(rnd.range(1, 10));
            ins.row({double(e), grupo, Opt(!rnd.chance(0.1), double(rnd.range(1, contas))), "Empenho " + std::to_string(e)});
        }
    }

    // Receivables.
    {
        Inserter esp(db, "INSERT INTO korva_fin.especie_titulo (sequencial_especie_titulo, descricao) VALUES (?1, ?2)");
        const char* especies[] = {"Duplicata", "Boleto", "Cheque", "Nota Promissória", "Carnê", "Cartão"};
        for (int i = 1; i <= 6; ++i)
            esp.row({double(i), std::string(especies[i - 1])});
    }
    {
        Inserter tit(db, "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, sequencial_especie_titulo, codigo_empresa, codigo_empresa_local, origem, codigo_empenho, data_emissao, data_vencimento, data_baixa, valor_titulo, percentual_juros_mes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        Inserter rec(db, "INSERT INTO korva_fin.recebimento_titulo (sequencial_titulo_receber, data, valor) VALUES (?1, ?2, ?3)");
        const long n = Scaled(5000, scale);
        const char* origens = "FFFOOODDTT";
        for (long s = 1; s <= n; ++s) {
            const long company = rnd.range(1, 3);
            const std::string origem(1, origens[rnd.range(0, 9)]);
            const double emissao = first + double(rnd.range(0, 364));
            const double vencimento = emissao + double(rnd.range(10, 90));
            const double valor = rnd.money(50, 20000);
            const double juros = rnd.chance(0.3) ? 0.0 : double(rnd.range(1, 30)) / 10.0;
            const double especie = rnd.chance(0.01) ? 99 : double(rnd.range(1, 6));
            const bool withEmpenho = origem == "D" || origem == "T" || rnd.chance(0.2);
            Value empenho = withEmpenho ? Value(double(rnd.chance(0.02) ? empenhos + 1000 : rnd.range(1, empenhos))) : Value();
            Value baixa;
            const double settleDay = std::min(today - 1, vencimento + double(rnd.range(-10, 20)));
            if (rnd.chance(0.4) && settleDay > emissao) {
                baixa = settleDay;
                const bool twoParts = rnd.chance(0.3) && settleDay - emissao > 2;
                if (twoParts) {
                    const double part = std::round(valor * 40.0) / 100.0;
                    rec.row({double(s), emissao + std::floor((settleDay - emissao) / 2), part});
                    rec.row({double(s), settleDay, std::round((valor - part) * 100.0) / 100.0});
                } else {
                    rec.row({double(s), settleDay, valor});
                }
            } else if (rnd.chance(0.25) && today - emissao > 2) {
                rec.row({double(s), emissao + double(rnd.range(1, static_cast<long>(today - emissao) - 1)), std::round(valor * 30.0) / 100.0});
            }
            tit.row({double(s), especie, double(company), localOf(company), origem, empenho, emissao, vencimento, baixa, valor, juros});
        }
    }

    // Payables with payments and cost rows.
    {
        Inserter tit(db, "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, origem, data_emissao, data_vencimento, data_baixa, valor_titulo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        Inserter pag(db, "INSERT INTO korva_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor) VALUES (?1, ?2, ?3)");
        Inserter cus(db, "INSERT INTO korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) VALUES (?1, ?2, ?3)");
        const long n = Scaled(3000, scale);
        const char* origens = "MMMOOODDTT";
        for (long s = 1; s <= n; ++s) {
            const long company = rnd.range(1, 3);
            const std::string origem(1, origens[rnd.range(0, 9)]);
            const double emissao = first + double(rnd.range(0, 364));
            const double vencimento = emissao + double(rnd.range(10, 60));
            const double valor = rnd.money(100, 30000);
            Value baixa;
            const double payDay = std::min(today - 1, vencimento + double(rnd.range(-5, 10)));
            if (rnd.chance(0.45) && payDay > emissao) {
                baixa = payDay;
                pag.row({double(s), payDay, valor});
            } else if (rnd.chance(0.2) && today - emissao > 2) {
                pag.row({double(s), emissao + double(rnd.range(1, static_cast<long>(today - emissao) - 1)), std::round(valor * 50.0) / 100.0});
            }
            const long costRows = rnd.chance(0.25) ? 0 : rnd.chance(0.75) ? 1 : 2;
            for (long c = 0; c < costRows; ++c)
                cus.row({double(s), double(rnd.range(1, empenhos)), costRows == 1 ? valor : std::round(valor * 50.0) / 100.0});
            tit.row({double(s), double(company), localOf(company), origem, emissao, vencimento, baixa, valor});
        }
    }

    // Banks, agencies, accounts and a year of daily movements.
    {
        Inserter ins(db, "INSERT INTO korva_fin.banco (codigo_banco, nome) VALUES (?1, ?2)");
        const std::pair<int, const char*> bancos[] = {{1, "Banco do Brasil"}, {33, "Santander"}, {104, "Caixa Econômica Federal"}, {237, "Bradesco"},
                                                      {341, "Itaú Unibanco"}, {748, "Sicredi"}, {756, "Sicoob"}, {77, "Banco Inter"}};
        for (const auto& [code, name] : bancos)
            ins.row({double(code), std::string(name)});
        Inserter ag(db, "INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, nome) VALUES (?1, ?2, ?3)");
        const int codes[] = {1, 33, 104, 237, 341, 748, 756, 77};
        const long agencias = Scaled(12, scale);
        for (long a = 1; a <= agencias; ++a)
            ag.row({double(a), double(codes[rnd.range(0, 7)]), "Agência " + std::to_string(1000 + a)});
        Inserter cc(db, "INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, codigo_empresa, numero_conta, digito, nome, ativa, incide_fluxo, saldo_inicial) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        Inserter sc(db, "INSERT INTO korva_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito, valor_credito) VALUES (?1, ?2, ?3, ?4)");
        const long contasCorrente = Scaled(20, scale);
        const char* nomes[] = {"Movimento", "Cobrança", "Folha de Pagamento", "Aplicação", "Impostos", "Fornecedores", "Vendas", "Reserva"};
        for (long c = 1; c <= contasCorrente; ++c) {
            // The last account of the first batch points at an agency that does not exist.
            const double agencia = c == 20 ? double(agencias + 500) : double(rnd.range(1, agencias));
            Value digito = rnd.chance(0.7) ? Value(std::to_string(rnd.range(0, 9))) : Value();
            const std::string ativa = rnd.chance(0.85) ? "S" : "N";
            const double fluxo = rnd.chance(0.85) ? 1 : 0;
            const double inicial = rnd.chance(0.1) ? -rnd.money(0, 5000) : rnd.money(0, 100000);
            cc.row({double(c), agencia, double(rnd.range(1, 3)), std::to_string(10000 + rnd.range(0, 89999)), digito,
                    std::string(nomes[c % 8]) + " " + std::to_string(c), ativa, fluxo, inicial});
            for (double day = first; day < today; day += 1) {
                if (!rnd.chance(0.7))
                    continue;
                sc.row({double(c), day, rnd.money(0, 8000), rnd.money(0, 8500)});
            }
        }
    }

    // Materials, warehouses, stock.
    const long almoxarifados = Scaled(10, scale);
    {
        Inserter ins(db, "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, ativo) VALUES (?1, ?2, ?3, ?4)");
        for (long a = 1; a <= almoxarifados; ++a)
            ins.row({double(a), double(1 + (a - 1) % 3), "Almoxarifado " + std::to_string(a), double(a % 4 == 0 ? 0 : 1)});
    }
    const long familias = Scaled(15, scale);
    {
        Inserter fam(db, "INSERT INTO korva_mat.familia (codigo_familia, descricao) VALUES (?1, ?2)");
        Inserter gru(db, "INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, descricao) VALUES (?1, ?2, ?3)");
        for (long f = 1; f <= familias; ++f) {
            fam.row({double(f), "Família " + std::to_string(f)});
            for (long g = 1; g <= 4; ++g)
                gru.row({double(f), double(g), "Grupo " + std::to_string(f) + "." + std::to_string(g)});
        }
    }
    {
        Inserter mat(db, "INSERT INTO korva_mat.material (codigo_material, codigo_familia, codigo_grupo, descricao, aplicacao_direta) VALUES (?1, ?2, ?3, ?4, ?5)");
        Inserter pro(db, "INSERT INTO korva_ven.produto (codigo_produto, codigo_material, descricao) VALUES (?1, ?2, ?3)");
        Inserter est(db, "INSERT OR IGNORE INTO korva_mat.estoque (codigo_almoxarifado, codigo_material) VALUES (?1, ?2)");
        Inserter mov(db, "INSERT INTO korva_mat.movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade) VALUES (?1, ?2, ?3, ?4)");
        Inserter cus(db, "INSERT INTO korva_mat.custo_material (codigo_material, codigo_empresa, data, custo_medio) VALUES (?1, ?2, ?3, ?4)");
        const long materiais = Scaled(2000, scale);
        long produto = 0;
        for (long m = 1; m <= materiais; ++m) {
            // Some materials name a group missing under their family.
            const double grupo = rnd.chance(0.02) ? 9 : double(rnd.range(1, 4));
            Value aplicacao = rnd.chance(0.03) ? Value() : Value(double(rnd.chance(0.03) ? 1 : 0));
            mat.row({double(m), double(rnd.range(1, familias)), grupo, "Material " + std::to_string(m), aplicacao});
            const long produtos = rnd.chance(0.3) ? 0 : rnd.chance(0.8) ? 1 : 2;
            for (long p = 0; p < produtos; ++p)
                pro.row({double(++produto), double(m), "Produto " + std::to_string(produto)});
            // Unit costs of a trading company's stock: with them the inventory
            // stands beside the receivables, not ten times above them.
            const double base = rnd.money(1, 30);
            bool costed[4] = {false, false, false, false};
            const long lugares = rnd.range(1, 3);
            for (long l = 0; l < lugares; ++l) {
                const long a = rnd.range(1, almoxarifados);
                est.row({double(a), double(m)});
                costed[1 + (a - 1) % 3] = true;
                double day = first + double(rnd.range(0, 60));
                double saldo = 0;
                while (day < today) {
                    const double q = saldo <= 0 || rnd.chance(0.4) ? double(rnd.range(5, 200)) : -double(rnd.range(1, static_cast<long>(saldo)));
                    saldo += q;
                    mov.row({double(a), double(m), day + double(rnd.range(8, 17)) / 24.0, q});
                    day += double(rnd.range(20, 90));
                }
            }
            for (int c = 1; c <= 3; ++c) {
                if (!costed[c])
                    continue;
                double day = first + double(rnd.range(0, 90));
                double custo = base;
                while (day < today) {
                    cus.row({double(m), double(c), day, custo});
                    custo = std::round(custo * (0.95 + rnd.unit() * 0.12) * 10000.0) / 10000.0;
                    day += double(rnd.range(60, 150));
                }
            }
        }
    }
}

} // namespace

DemoResult InitDemoDatabase(const std::string& folder, const DemoOptions& options)
{
    Server::Create(folder, options.force);
    auto server = Server::Open(folder);
    DemoResult result;
    // The dialect reads an unquoted password as a name: it must start with a letter.
    const std::string rolePassword = RandomPassword(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + RandomPassword(28, kUpperDigits);
    server->setRolePassword(rolePassword);
    result.moduleConfPath = (fs::path(server->folder()) / kModuleConfFile).string();
    result.demoUser = "DEMO";
    result.demoPassword = RandomPassword(12, kDemoAlphabet);
    server->setUser(result.demoUser, result.demoPassword, {1, 2, 4, 5});
    result.credentialsPath = (fs::path(server->folder()) / kDemoCredentialsFile).string();
    WritePrivateFile(result.credentialsPath, "KORVA_DEMO_USER=" + result.demoUser + "\nKORVA_DEMO_PASSWORD=" + result.demoPassword + "\n");

    if (options.scale > 0) {
        const double today = options.today > 0 ? std::floor(options.today) : std::floor(ServerNow(0));
        sqlite3* db = OpenSchemaConnection(server->folder());
        try {
            ExecScript(db, "BEGIN");
            Generate(db, options.scale, options.seed, today);
            ExecScript(db, "COMMIT");
            std::string analyze;
            for (const auto& schema : SchemaNames())
                analyze += "ANALYZE " + schema + ";";
            ExecScript(db, analyze);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            CloseConnection(db);
            throw;
        }
        CloseConnection(db);
    }
    return result;
}

bool ReadDemoCredentials(const std::string& folder, std::string& user, std::string& password)
{
    std::ifstream in(fs::path(folder) / kDemoCredentialsFile);
    if (!in)
        return false;
    std::string line;
    user.clear();
    password.clear();
    while (std::getline(in, line)) {
        if (line.rfind("KORVA_DEMO_USER=", 0) == 0)
            user = line.substr(16);
        else if (line.rfind("KORVA_DEMO_PASSWORD=", 0) == 0)
            password = line.substr(20);
    }
    return !user.empty();
}

} // namespace korva::server
