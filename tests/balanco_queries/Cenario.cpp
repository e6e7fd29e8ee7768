/*
 * Flattens a Cenario into a list of rows, each a table name with its columns and values, without
 * touching a database. LinhasDo goes through the case's vectors one table at a time, and V turns
 * each field into a Valor. BalancoBanco::grava later inserts the rows in the order of the list. It
 * binds numbers as dates where the column name starts with "data", so the column names written
 * here also decide how a number is stored.
 */
#include "Cenario.h"

namespace korva::teste {

namespace {

// Tests whether the optional holds something, not what it holds: a Num of 0 stays the number 0,
// and an empty Num becomes the empty Valor, which is inserted as NULL.
Valor V(const Num& n) { return n ? Valor(*n) : Valor(); }
Valor V(const Txt& t) { return t ? Valor(*t) : Valor(); }
Valor V(double d) { return Valor(d); }

} // namespace

std::vector<Linha> LinhasDo(const Cenario& c)
{
    std::vector<Linha> l;
    for (double e : c.especies)
        l.push_back({"korva_fin.especie_titulo", {{"sequencial_especie_titulo", V(e)}, {"descricao", V(Txt("ESPECIE"))}}});
    // Empty fields are still named in the insert, so they arrive as explicit NULLs and not as a
    // column default. Titles are listed before the empenhos they may name, so the table has to
    // accept a code whose row comes later.
    for (const auto& t : c.receber)
        l.push_back({"korva_fin.titulo_receber",
                     {{"sequencial_titulo_receber", V(t.seq)}, {"sequencial_especie_titulo", V(t.especie)},
                      {"codigo_empresa", V(t.empresa)}, {"codigo_empresa_local", V(t.local)}, {"origem", V(t.origem)},
                      {"codigo_empenho", V(t.empenho)}, {"data_emissao", V(t.emissao)}, {"data_vencimento", V(t.vencimento)},
                      {"data_baixa", V(t.baixa)}, {"valor_titulo", V(t.valor)}, {"percentual_juros_mes", V(t.juros)}}});
    // Receipts carry the title's number and are not checked against c.receber, so a title may have
    // none or several.
    for (const auto& r : c.recebimentos)
        l.push_back({"korva_fin.recebimento_titulo", {{"sequencial_titulo_receber", V(r.seq)}, {"data", V(r.data)}, {"valor", V(r.valor)}}});
    for (const auto& t : c.pagar)
        l.push_back({"korva_fin.titulo_pagar",
                     {{"sequencial_titulo_pagar", V(t.seq)}, {"codigo_empresa", V(t.empresa)},
                      {"codigo_empresa_local", V(t.local)}, {"origem", V(t.origem)}, {"data_emissao", V(t.emissao)},
                      {"data_vencimento", V(t.vencimento)}, {"data_baixa", V(t.baixa)}, {"valor_titulo", V(t.valor)}}});
    for (const auto& p : c.pagamentos)
        l.push_back({"korva_fin.pagamento_titulo", {{"sequencial_titulo_pagar", V(p.seq)}, {"data", V(p.data)}, {"valor", V(p.valor)}}});
    // A payable title has no empenho column of its own; the link is made here and can be split.
    // Title 7 of 300 shared as 200 and 100 takes two entries, and nothing checks that the parts
    // add up to the title.
    for (const auto& k : c.custos)
        l.push_back({"korva_fin.custo_titulo_pagar", {{"sequencial_titulo_pagar", V(k.seq)}, {"codigo_empenho", V(k.empenho)}, {"valor", V(k.valor)}}});
    for (const auto& b : c.bancos)
        l.push_back({"korva_fin.banco", {{"codigo_banco", V(b.codigo)}, {"nome", V(b.nome)}}});
    for (const auto& a : c.agencias)
        l.push_back({"korva_fin.agencia", {{"sequencial_agencia", V(a.seq)}, {"codigo_banco", V(a.banco)}, {"nome", V(Txt("AGENCIA"))}}});
    // An account names its company directly but its bank only through the agency. With the default
    // agency 1, which Prepara writes under bank 1, it belongs to "BANCO UM", the bank LinhaConta
    // expects by default.
    for (const auto& k : c.contas)
        l.push_back({"korva_fin.conta_corrente",
                     {{"sequencial_conta_corrente", V(k.seq)}, {"sequencial_agencia", V(k.agencia)}, {"codigo_empresa", V(k.empresa)},
                      {"numero_conta", V(k.numero)}, {"digito", V(k.digito)}, {"nome", V(k.nome)}, {"ativa", V(k.ativa)},
                      {"incide_fluxo", V(k.fluxo)}, {"saldo_inicial", V(k.saldoInicial)}}});
    for (const auto& s : c.saldos)
        l.push_back({"korva_fin.saldo_conta",
                     {{"sequencial_conta_corrente", V(s.conta)}, {"data", V(s.data)}, {"valor_debito", V(s.debito)}, {"valor_credito", V(s.credito)}}});
    for (const auto& a : c.almoxarifados)
        l.push_back({"korva_mat.almoxarifado", {{"codigo_almoxarifado", V(a.codigo)}, {"codigo_empresa", V(a.empresa)}, {"nome", V(Txt("ALMOX"))}}});
    for (double f : c.familias)
        l.push_back({"korva_mat.familia", {{"codigo_familia", V(f)}, {"descricao", V(Txt("FAMILIA"))}}});
    // A group is written with its family's code, and a material carries both codes to refer to it.
    for (const auto& g : c.grupos)
        l.push_back({"korva_mat.grupo", {{"codigo_familia", V(g.familia)}, {"codigo_grupo", V(g.grupo)}, {"descricao", V(Txt("GRUPO"))}}});
    for (const auto& m : c.materiais)
        l.push_back({"korva_mat.material",
                     {{"codigo_material", V(m.codigo)}, {"codigo_familia", V(m.familia)}, {"codigo_grupo", V(m.grupo)},
                      {"descricao", V(Txt("MATERIAL"))}, {"aplicacao_direta", V(m.aplicacaoDireta)}}});
    // This row just pairs a warehouse with a material. Quantities come from the dated movement
    // rows below.
    for (const auto& e : c.estoques)
        l.push_back({"korva_mat.estoque", {{"codigo_almoxarifado", V(e.almoxarifado)}, {"codigo_material", V(e.material)}}});
    for (const auto& m : c.movimentos)
        l.push_back({"korva_mat.movimento_estoque",
                     {{"codigo_almoxarifado", V(m.almoxarifado)}, {"codigo_material", V(m.material)}, {"data", V(m.data)}, {"quantidade", V(m.quantidade)}}});
    // Cost is given per company and date, not per warehouse. An empty custo still writes a row
    // with a NULL cost, which is not the same as having no row.
    for (const auto& k : c.custosMateriais)
        l.push_back({"korva_mat.custo_material",
                     {{"codigo_material", V(k.material)}, {"codigo_empresa", V(k.empresa)}, {"data", V(k.data)}, {"custo_medio", V(k.custo)}}});
    for (const auto& p : c.produtos)
        l.push_back({"korva_ven.produto", {{"codigo_produto", V(p.codigo)}, {"codigo_material", V(p.material)}, {"descricao", V(Txt("PRODUTO"))}}});
    for (const auto& g : c.gruposEmpenho)
        l.push_back({"korva_ger.grupo_empenho", {{"codigo_grupo_empenho", V(g.codigo)}, {"descricao", V(Txt("GRUPO"))}, {"tipo", V(g.tipo)}}});
    // The empenho ties a title to an accounting account: titles and cost shares give its code, and
    // it gives the account's. Either link may be NULL.
    for (const auto& e : c.empenhos)
        l.push_back({"korva_ger.empenho",
                     {{"codigo_empenho", V(e.codigo)}, {"codigo_grupo_empenho", V(e.grupo)}, {"codigo_conta_contabil", V(e.contaContabil)}, {"descricao", V(Txt("EMPENHO"))}}});
    for (const auto& k : c.contasContabeis)
        l.push_back({"korva_fis.conta_contabil", {{"codigo_conta_contabil", V(k.codigo)}, {"conta", V(k.conta)}, {"descricao", V(k.descricao)}}});
    return l;
}

} // namespace korva::teste
