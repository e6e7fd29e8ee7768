#include "BalancoBanco.h"

#include "data/RotinasBanco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "reports/balanco/BalancoQueries.h"
#include "server/SessionCore.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korva::teste {

namespace {

const char* const kTabelas[] = {
    "korva_fin.especie_titulo", "korva_fin.titulo_receber", "korva_fin.recebimento_titulo",
    "korva_fin.titulo_pagar", "korva_fin.pagamento_titulo", "korva_fin.custo_titulo_pagar",
    "korva_fin.banco", "korva_fin.agencia", "korva_fin.conta_corrente", "korva_fin.saldo_conta",
    "korva_mat.almoxarifado", "korva_mat.familia", "korva_mat.grupo", "korva_mat.material",
    "korva_mat.estoque", "korva_mat.movimento_estoque", "korva_mat.custo_material",
    "korva_ven.produto", "korva_ger.grupo_empenho", "korva_ger.empenho", "korva_fis.conta_contabil",
};

void Executa(sqlite3* db, const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "?";
        sqlite3_free(erro);
        throw Exception(sql + ": " + texto);
    }
}

} // namespace

std::string Num6(double v)
{
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::round(v * 1e6) / 1e6, std::chars_format::fixed, 6).ptr;
    std::string s(buf, end);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

namespace {

std::string Celula(db::Field& f)
{
    if (f.IsNull())
        return "~";
    if (f.DataType() == db::FieldType::Float || f.DataType() == db::FieldType::Integer)
        return Num6(f.AsFloat());
    return f.AsString();
}

} // namespace

Secao LeSecao(db::Query& q)
{
    Secao s;
    for (int i = 0; i < q.FieldCount(); ++i) {
        s.colunas.push_back(q.Fields(i).FieldName());
        s.tipos.push_back(q.Fields(i).DataType());
    }
    for (q.First(); !q.Eof(); q.Next()) {
        std::string linha;
        for (int i = 0; i < q.FieldCount(); ++i)
            linha += (i ? "|" : "") + Celula(q.Fields(i));
        s.linhas.push_back(linha);
    }
    return s;
}

BalancoBanco::BalancoBanco()
{
    sessao_ = tempDatabase_.Login();
    // The fixture's writes need no durability.
    for (const char* schema : {"korva", "korva_fin", "korva_mat", "korva_ven", "korva_ger", "korva_fis"})
        Executa(sessao_->State().Db(), std::string("PRAGMA ") + schema + ".synchronous=OFF");
    banco_ = std::make_unique<db::Database>("Data_Base");
    banco_->AttachHandle(sessao_->Handle());
}

BalancoBanco::~BalancoBanco()
{
    banco_.reset();
    sessao_.reset();
}

void BalancoBanco::grava(const Linha& linha)
{
    std::string colunas, valores;
    for (std::size_t i = 0; i < linha.colunas.size(); ++i) {
        colunas += (i ? ", " : "") + linha.colunas[i].first;
        valores += (i ? ", ?" : "?");
    }
    const std::string sql = "INSERT INTO " + linha.tabela + " (" + colunas + ") VALUES (" + valores + ")";
    sqlite3* db = sessao_->State().Db();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw Exception(sql + ": " + sqlite3_errmsg(db));
    for (std::size_t i = 0; i < linha.colunas.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        const Valor& v = linha.colunas[i].second;
        if (const double* d = std::get_if<double>(&v))
            sqlite3_bind_double(st, n, *d);
        else if (const std::string* s = std::get_if<std::string>(&v))
            sqlite3_bind_text(st, n, s->c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, n);
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw Exception(sql + ": " + sqlite3_errmsg(db));
}

void BalancoBanco::Prepara(const Cenario& cenario)
{
    sqlite3* db = sessao_->State().Db();
    Cenario comum;
    comum.especies = {1};
    comum.bancos = {{1, "BANCO UM"}};
    comum.agencias = {{1, 1}};
    comum.familias = {1};
    comum.grupos = {{1, 1}};
    comum.almoxarifados = {{1, 1}, {2, 2}, {3, 1}};
    Executa(db, "BEGIN");
    try {
        for (const char* tabela : kTabelas)
            Executa(db, std::string("DELETE FROM ") + tabela);
        for (const Cenario* c : std::initializer_list<const Cenario*>{&comum, &cenario})
            for (const Linha& l : LinhasDo(*c))
                grava(l);
        Executa(db, "COMMIT");
    } catch (...) {
        // A broken case must not leave the next one inside its transaction.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Balanco BalancoBanco::Roda(const Execucao& e)
{
    data::LimpaClausulaIn(1);
    for (int codigo : e.almoxarifados)
        data::InsereClausulaIn(1, Variant(static_cast<std::int32_t>(codigo)));

    balanco::BalancoParametros p;
    p.codigoEmpresa = e.empresa;
    p.codigoEmpresaLocal = e.empresaLocal;
    p.dataInicial = TDateTime(e.de);
    p.dataFinal = TDateTime(e.ate);
    p.dataBase = TDateTime(e.base);
    p.ocultarSaldoZero = e.ocultarSaldoZero;

    balanco::TBalancoQueries consultas;
    consultas.Parametros = [&p] { return p; };
    consultas.Abre();
    return {LeSecao(consultas.Qr_Relatorio), LeSecao(consultas.Qr_Estoque), LeSecao(consultas.Qr_Passivo)};
}

} // namespace korva::teste
