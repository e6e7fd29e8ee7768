/*
 * Fills the fixture database with one case's rows, runs the three balance queries over it and
 * turns their results into text that can be compared. Prepara goes first: it empties the tables
 * and inserts what LinhasDo makes of the shared rows and of the case. Roda then writes the
 * warehouse list, opens the queries and passes each to LeSecao. Inserted rows stay until the next
 * Prepara, so Roda can be repeated on the same data.
 */
#include "BalancoBanco.h"

#include "data/RotinasBanco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/ReadSnapshot.h"
#include "reports/balanco/BalancoQueries.h"
#include "server/SessionCore.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace korva::teste {

namespace {

// Prepara empties these tables in this order. A table that LinhasDo fills has to be listed here
// too, or its rows would carry over into the next case.
const char* const kTabelas[] = {
    "korva_fin.especie_titulo", "korva_fin.titulo_receber", "korva_fin.recebimento_titulo",
    "korva_fin.titulo_pagar", "korva_fin.pagamento_titulo", "korva_fin.custo_titulo_pagar",
    "korva_fin.banco", "korva_fin.agencia", "korva_fin.conta_corrente", "korva_fin.saldo_conta",
    "korva_mat.almoxarifado", "korva_mat.familia", "korva_mat.grupo", "korva_mat.material",
    "korva_mat.estoque", "korva_mat.movimento_estoque", "korva_mat.custo_material",
    "korva_ven.produto", "korva_ger.grupo_empenho", "korva_ger.empenho", "korva_fis.conta_contabil",
};

void Executa(db::DriverSession& sessao, const std::string& sql, const db::ParamValues& params = {})
{
    auto cursor = sessao.Execute(sql, params);
    while (cursor->Next()) {
    }
}

} // namespace

std::string Num6(double v)
{
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::round(v * 1e6) / 1e6, std::chars_format::fixed, 6).ptr;
    std::string s(buf, end);
    // A finite value has six decimals here, so the loop stops at the point at the latest and zeros
    // of the whole part survive: 100 goes from "100.000000" to "100." and then "100".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    // A tiny negative such as -0.0000001 rounds to negative zero, which would otherwise give "-0"
    // and differ from a plain 0.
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
    // Names and types come from the fields, not from the rows, so an empty result still reports
    // its columns.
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
    sessao_ = database_.Login();
    if (test::OnPostgres())
        dono_ = database_.OwnerLogin();
    // The fixture's writes need no durability.
    if (server::Session* embutida = SessaoEmbutida())
        for (const char* schema : {"korva", "korva_fin", "korva_mat", "korva_ven", "korva_ger", "korva_fis"})
            sqlite3_exec(embutida->State().Db(), (std::string("PRAGMA ") + schema + ".synchronous=OFF").c_str(), nullptr, nullptr, nullptr);
    banco_ = std::make_unique<db::Database>("Data_Base");
    banco_->AttachHandle(sessao_->Handle());
}

server::Session* BalancoBanco::SessaoEmbutida() { return dynamic_cast<server::Session*>(sessao_.get()); }

db::DriverSession& BalancoBanco::Escrita() { return dono_ ? *dono_ : *sessao_; }

BalancoBanco::~BalancoBanco()
{
    // banco_ is attached to the handle of sessao_, so it goes before the session does.
    banco_.reset();
    dono_.reset();
    sessao_.reset();
}

// Rows go in through the dialect, as on either server the module's rows would.
void BalancoBanco::grava(const Linha& linha)
{
    std::string colunas, valores;
    db::ParamValues params;
    for (std::size_t i = 0; i < linha.colunas.size(); ++i) {
        const auto& [coluna, v] = linha.colunas[i];
        // Names are pasted into the statement and values are bound: columns a and b give "(a, b)
        // values (:P0, :P1)".
        const std::string nome = "P" + std::to_string(i);
        colunas += (i ? ", " : "") + coluna;
        valores += (i ? ", :" : ":") + nome;
        // The cases' dates are day numbers; their columns are the ones named data*.
        if (const double* d = std::get_if<double>(&v))
            params[nome] = coluna.rfind("data", 0) == 0 ? Variant::FromDate(TDateTime(*d)) : Variant::FromDouble(*d);
        else if (const std::string* t = std::get_if<std::string>(&v))
            params[nome] = Variant::FromString(*t);
        else
            params[nome] = Variant();
    }
    Executa(Escrita(), "insert into " + linha.tabela + " (" + colunas + ") values (" + valores + ")", params);
}

void BalancoBanco::Prepara(const Cenario& cenario)
{
    Cenario comum;
    comum.especies = {1};
    comum.bancos = {{1, "BANCO UM"}};
    comum.agencias = {{1, 1}};
    comum.familias = {1};
    comum.grupos = {{1, 1}};
    comum.almoxarifados = {{1, 1}, {2, 2}, {3, 1}};
    for (const char* tabela : kTabelas)
        Executa(Escrita(), std::string("delete from ") + tabela);
    // The shared rows go in before the case's own. A case that lists bank 1 again inserts a second
    // row for it; it does not replace the shared one.
    for (const Cenario* c : std::initializer_list<const Cenario*>{&comum, &cenario})
        for (const Linha& l : LinhasDo(*c))
            grava(l);
}

Balanco BalancoBanco::Roda(const Execucao& e, bool leituraConsistente)
{
    // Clears what an earlier run left under key 1, so that its warehouses are not added to this
    // run's.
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

    // Declared before consultas and so destroyed after it: the consistent read lasts until the
    // three results have been read.
    std::optional<db::ReadSnapshot> leitura;
    if (leituraConsistente)
        leitura.emplace(*banco_);
    balanco::TBalancoQueries consultas;
    // The lambda holds p by reference, so p has to outlive consultas.
    consultas.Parametros = [&p] { return p; };
    consultas.Abre();
    return {LeSecao(consultas.Qr_Relatorio), LeSecao(consultas.Qr_Estoque), LeSecao(consultas.Qr_Passivo)};
}

} // namespace korva::teste
