/*
 * Lists the records behind a figure of the balance sheet, so that a printed line can be opened
 * into its titles, stock items or account movements. Each kind of detail has a fixed SQL text;
 * AbreDetalhe picks it through SqlDetalhe, binds those of the run's parameters that the text
 * names, and opens the query. A single bank line has a text and an opener of its own, because it
 * is found by account number, name and bank. ColunaDoValor and ColunaDeValor tell a caller which
 * column holds the figure and which columns are amounts. The texts share their company filter and
 * account movements through macros, so a change to either macro reaches several queries at once.
 */
#include "reports/balanco/BalancoDetalhe.h"

namespace korva::balanco {

namespace {

// The rights as the three queries ask them: under company 0 only, so a run for
// one company checked by the caller costs what it did.
#define KORVA_EMPRESA(alias)                                                                                             \
    "decode(:codigo_empresa, 0, decode(korva.permissao_empresa(" alias ".codigo_empresa), 1, " alias ".codigo_empresa), " \
    ":codigo_empresa)"

// Receivables issued within the period, both ends included, and still open at the base date: never
// settled, or settled after it. A title issued on 10/05 and settled on 05/07 is therefore listed
// for a base date of 30/06. The amount received counts receipts up to the base date only. The
// inner select is there so that the outer one can filter on valor_atualizado by name without
// calling the package function again in the text. A local company of 0 compares the column with
// itself and so filters nothing but nulls.
const std::vector<std::string> kSqlReceber = {
    "select titulo.titulo, titulo.especie, titulo.codigo_empresa, titulo.codigo_empresa_local",
    "     , titulo.data_emissao, titulo.data_vencimento, titulo.valor_titulo, titulo.recebido, titulo.valor_atualizado",
    "  from (select t.sequencial_titulo_receber titulo",
    "             , e.descricao especie",
    "             , t.codigo_empresa",
    "             , t.codigo_empresa_local",
    "             , t.data_emissao",
    "             , t.data_vencimento",
    "             , t.valor_titulo",
    "             , nvl((select sum(r.valor) from korva_fin.recebimento_titulo r",
    "                     where r.sequencial_titulo_receber = t.sequencial_titulo_receber and r.data <= :data_base), 0) recebido",
    "             , korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :data_base) valor_atualizado",
    "          from korva_fin.titulo_receber t",
    "          join korva_fin.especie_titulo e",
    "            on e.sequencial_especie_titulo = t.sequencial_especie_titulo",
    "         where t.origem in ('F', 'O')",
    "           and (t.data_baixa is null or t.data_baixa > :data_base)",
    "           and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)",
    "           and t.data_emissao between :data_inicial and :data_final",
    "           and t.codigo_empresa = " KORVA_EMPRESA("t"),
    "       ) titulo",
    " where titulo.valor_atualizado <> 0",
    " order by titulo.data_vencimento, titulo.titulo",
};

// The same open-at-base-date rule for payables. The left join keeps a title that has no cost row,
// with a null commitment, and repeats a title once for each cost row it has. Since valor_aberto is
// asked by title alone, a title with three cost rows shows its whole open amount on all three
// lines. The commitment closes the ordering so that such repeated lines come out in a steady
// order.
const std::vector<std::string> kSqlPagar = {
    "select tit.sequencial_titulo_pagar titulo",
    "     , ctp.codigo_empenho empenho",
    "     , tit.codigo_empresa",
    "     , tit.codigo_empresa_local",
    "     , tit.data_emissao",
    "     , tit.data_vencimento",
    "     , tit.valor_titulo",
    "     , nvl((select sum(p.valor) from korva_fin.pagamento_titulo p",
    "             where p.sequencial_titulo_pagar = tit.sequencial_titulo_pagar and p.data <= :data_base), 0) pago",
    "     , korva_fin.pkg_titulo_pagar.valor_aberto(tit.sequencial_titulo_pagar, :data_base) valor_aberto",
    "  from korva_fin.titulo_pagar tit",
    "  left join korva_fin.custo_titulo_pagar ctp",
    "    on ctp.sequencial_titulo_pagar = tit.sequencial_titulo_pagar",
    " where tit.origem in ('M', 'O')",
    "   and (tit.data_baixa > :data_base or tit.data_baixa is null)",
    "   and tit.codigo_empresa_local = decode(:codigo_empresa_local, 0, tit.codigo_empresa_local, :codigo_empresa_local)",
    "   and tit.sequencial_titulo_pagar > 0",
    "   and tit.data_emissao between :data_inicial and :data_final",
    "   and tit.codigo_empresa = " KORVA_EMPRESA("tit"),
    " order by tit.data_vencimento, tit.sequencial_titulo_pagar, ctp.codigo_empenho",
};

// One line per material and warehouse, with quantity and average cost taken at the final date: 3
// units at 2.50 give 7.50, and a null product becomes 0. The warehouses are read from
// korva.clausula_in under key 1, which has to be filled before the query opens; with no rows
// there, nothing is listed. The inner joins drop a material without its family or group, and the
// <> 1 test also drops one whose aplicacao_direta is null. Unlike the other texts, this one treats
// a null company as 0.
const std::vector<std::string> kSqlEstoque = {
    "select al.codigo_almoxarifado almoxarifado",
    "     , al.nome nome_almoxarifado",
    "     , m.codigo_material material",
    "     , m.descricao",
    "     , korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, to_date(:data_final)) quantidade",
    "     , korva_mat.custo_medio(m.codigo_material, to_date(:data_final), al.codigo_empresa) custo_medio",
    "     , round(nvl((korva_mat.custo_medio(m.codigo_material, to_date(:data_final), al.codigo_empresa)",
    "                * korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, to_date(:data_final))), 0), 6) valor",
    "  from korva_mat.almoxarifado al",
    "  join korva_mat.estoque es",
    "    on es.codigo_almoxarifado = al.codigo_almoxarifado",
    "  join korva_mat.material m",
    "    on m.codigo_material = es.codigo_material",
    "  join korva_mat.familia f",
    "    on f.codigo_familia = m.codigo_familia",
    "  join korva_mat.grupo g",
    "    on g.codigo_familia = f.codigo_familia",
    "   and g.codigo_grupo = m.codigo_grupo",
    " where al.codigo_almoxarifado in (select c.numero from korva.clausula_in c where c.chave = 1)",
    "   and al.codigo_empresa = decode(nvl(:codigo_empresa, 0), 0, decode(korva.permissao_empresa(al.codigo_empresa), 1, al.codigo_empresa), :codigo_empresa)",
    "   and m.aplicacao_direta <> 1",
    " order by al.codigo_almoxarifado, m.codigo_material",
};

// The accounts' movements as the assets query values them: the opening
// balance, then what is dated before the final date's day or at the final
// date itself.
#define KORVA_MOVIMENTOS_DAS_CONTAS                                                                                     \
    "  from korva_fin.conta_corrente c",                                                                               \
    "  join korva_fin.agencia a",                                                                                       \
    "    on a.sequencial_agencia = c.sequencial_agencia",                                                               \
    "  join korva_fin.banco b",                                                                                         \
    "    on b.codigo_banco = a.codigo_banco",                                                                           \
    "  join (select ci.sequencial_conta_corrente, to_date(null) data, 'SALDO INICIAL' historico",                        \
    "             , to_number(null) valor_debito, to_number(null) valor_credito, nvl(ci.saldo_inicial, 0) valor, 0 ordem", \
    "          from korva_fin.conta_corrente ci",                                                                      \
    "        union all",                                                                                                \
    "        select sc.sequencial_conta_corrente, sc.data, 'MOVIMENTO' historico",                                     \
    "             , sc.valor_debito, sc.valor_credito, nvl(sc.valor_credito, 0) - nvl(sc.valor_debito, 0) valor, 1 ordem", \
    "          from korva_fin.saldo_conta sc",                                                                          \
    "         where sc.sequencial_conta_corrente > 0",                                                                  \
    "           and (sc.data < trunc(:data_final) or sc.data = :data_final)",                                         \
    "       ) mov",                                                                                                     \
    "    on mov.sequencial_conta_corrente = c.sequencial_conta_corrente",                                              \
    " where c.ativa = 'S'",                                                                                             \
    "   and c.incide_fluxo = 1",                                                                                        \
    "   and c.codigo_empresa = " KORVA_EMPRESA("c")

// The account's figure is its balance before the final date's day plus the
// movements dated at the final date itself, as the assets query reads them.
const std::vector<std::string> kSqlBancos = {
    "select c.sequencial_conta_corrente conta_corrente",
    "     , c.numero_conta || decode(c.digito, null, null, '-' || c.digito) numero_conta",
    "     , c.nome descricao_conta",
    "     , b.codigo_banco",
    "     , b.nome nome_banco",
    "     , mov.data",
    "     , mov.historico",
    "     , mov.valor_debito",
    "     , mov.valor_credito",
    "     , mov.valor",
    KORVA_MOVIMENTOS_DAS_CONTAS,
    " order by c.nome, c.sequencial_conta_corrente, mov.ordem, mov.data",
};

// One printed bank line's movements (the line shows the account's number
// with its digit, its name and its bank), with the balance after each day:
// the last one is the line's figure. Money has two places; the balance is
// held to them so that no binary remainder shows.
const std::vector<std::string> kSqlBanco = {
    "select mov.data",
    "     , mov.historico",
    "     , mov.valor_debito",
    "     , mov.valor_credito",
    "     , mov.valor",
    "     , round(sum(mov.valor) over (partition by c.sequencial_conta_corrente order by mov.ordem, mov.data), 2) saldo",
    "     , c.sequencial_conta_corrente conta_corrente",
    KORVA_MOVIMENTOS_DAS_CONTAS,
    "   and c.numero_conta || decode(c.digito, null, null, '-' || c.digito) = :numero_conta",
    "   and c.nome = :descricao_conta",
    "   and b.codigo_banco = :codigo_banco",
    " order by c.sequencial_conta_corrente, mov.ordem, mov.data",
};

// Both sides of an account: the receivables booked to it (assets, commitments
// of type A, counted when their updated value is positive) and the payables
// (liabilities, type P, once per cost row).
const std::vector<std::string> kSqlConta = {
    "select grupo, titulo, empenho, codigo_empresa, codigo_empresa_local, data_emissao, data_vencimento",
    "     , valor_titulo, baixado, valor",
    "  from (select 'ATIVO' grupo",
    "             , t.sequencial_titulo_receber titulo",
    "             , t.codigo_empenho empenho",
    "             , t.codigo_empresa",
    "             , t.codigo_empresa_local",
    "             , t.data_emissao",
    "             , t.data_vencimento",
    "             , t.valor_titulo",
    "             , nvl((select sum(r.valor) from korva_fin.recebimento_titulo r",
    "                     where r.sequencial_titulo_receber = t.sequencial_titulo_receber and r.data <= :data_base), 0) baixado",
    "             , korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :data_base) valor",
    "             , cc.conta",
    "          from korva_fin.titulo_receber t",
    "          join korva_fin.especie_titulo e",
    "            on e.sequencial_especie_titulo = t.sequencial_especie_titulo",
    "          join korva_ger.empenho emp",
    "            on emp.codigo_empenho = t.codigo_empenho",
    "          join korva_ger.grupo_empenho ge",
    "            on ge.codigo_grupo_empenho = emp.codigo_grupo_empenho",
    "          left join korva_fis.conta_contabil cc",
    "            on cc.codigo_conta_contabil = emp.codigo_conta_contabil",
    "         where nvl(ge.tipo, 'R') = 'A'",
    "           and t.origem in ('D', 'T')",
    "           and (t.data_baixa is null or t.data_baixa > :data_base)",
    "           and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)",
    "           and t.codigo_empresa = " KORVA_EMPRESA("t"),
    "           and t.data_emissao between :data_inicial and :data_final",
    "        union all",
    "        select 'PASSIVO' grupo",
    "             , tit.sequencial_titulo_pagar titulo",
    "             , ctp.codigo_empenho empenho",
    "             , tit.codigo_empresa",
    "             , tit.codigo_empresa_local",
    "             , tit.data_emissao",
    "             , tit.data_vencimento",
    "             , tit.valor_titulo",
    "             , nvl((select sum(p.valor) from korva_fin.pagamento_titulo p",
    "                     where p.sequencial_titulo_pagar = tit.sequencial_titulo_pagar and p.data <= :data_base), 0) baixado",
    "             , korva_fin.pkg_titulo_pagar.valor_aberto(tit.sequencial_titulo_pagar, :data_base) valor",
    "             , cc.conta",
    "          from korva_fin.titulo_pagar tit",
    "          join korva_fin.custo_titulo_pagar ctp",
    "            on ctp.sequencial_titulo_pagar = tit.sequencial_titulo_pagar",
    "          join korva_ger.empenho emp",
    "            on emp.codigo_empenho = ctp.codigo_empenho",
    "          join korva_ger.grupo_empenho ge",
    "            on ge.codigo_grupo_empenho = emp.codigo_grupo_empenho",
    "          left join korva_fis.conta_contabil cc",
    "            on cc.codigo_conta_contabil = emp.codigo_conta_contabil",
    "         where tit.origem in ('D', 'T')",
    "           and nvl(ge.tipo, 'R') = 'P'",
    "           and (tit.data_baixa > :data_base or tit.data_baixa is null)",
    "           and tit.codigo_empresa_local = decode(:codigo_empresa_local, 0, tit.codigo_empresa_local, :codigo_empresa_local)",
    "           and tit.sequencial_titulo_pagar > 0",
    "           and tit.data_emissao between :data_inicial and :data_final",
    "           and tit.codigo_empresa = " KORVA_EMPRESA("tit"),
    "       ) linha",
    " where (linha.conta = :conta or (linha.conta is null and :conta is null))",
    "   and (linha.grupo = 'PASSIVO' or linha.valor > 0)",
    " order by grupo, data_vencimento, titulo, empenho",
};

#undef KORVA_EMPRESA

// No value is bound as null, which is not the same as 0. In the texts built on the shared company
// filter, 0 means every company the user has rights to, while null makes the comparison unknown
// and keeps no row.
void bindEmpresa(db::Param& p, const std::optional<double>& codigo)
{
    if (codigo)
        p.SetAsFloat(*codigo);
    else
        p.Clear();
}

} // namespace

// Returns a reference to a constant that lives as long as the program, so callers may hold on to
// it. The conditions that tell the kinds apart are all in the texts, and a new kind needs its case
// here and, if its figure is not called VALOR, one in ColunaDoValor as well.
const std::vector<std::string>& SqlDetalhe(Detalhe detalhe)
{
    switch (detalhe) {
    case Detalhe::Receber:
        return kSqlReceber;
    case Detalhe::Pagar:
        return kSqlPagar;
    case Detalhe::Estoque:
        return kSqlEstoque;
    // Covers all active accounts that count for cash flow, each starting with its opening balance
    // and followed by its movements as credit minus debit. An opening 1000, a credit of 200 and a
    // debit of 50 give rows of 1000, 200 and -50, which add up to 1150.
    case Detalhe::Bancos:
        return kSqlBancos;
    // Leaves the switch for the return below, so the function has a result on every path while the
    // switch stays without a default, and compilers that check enum switches can point out a kind
    // added later.
    case Detalhe::Conta:
        break;
    }
    return kSqlConta;
}

// The column whose sum over the rows gives the detail's figure. Names are in capitals because
// Oracle reports unquoted aliases that way, although the texts write them in lower case.
const char* ColunaDoValor(Detalhe detalhe)
{
    switch (detalhe) {
    case Detalhe::Receber:
        return "VALOR_ATUALIZADO";
    case Detalhe::Pagar:
        return "VALOR_ABERTO";
    // Stock, banks and accounts all name their figure valor in the select list, so they need no
    // case of their own.
    default:
        return "VALOR";
    }
}

// rfind with position 0 can match only at the start, so this is a prefix test: VALOR_TITULO and
// VALOR_DEBITO pass, while QUANTIDADE and CUSTO_MEDIO do not. The comparison is case-sensitive and
// expects capitals. A new amount column needs a name starting with VALOR or an entry here.
bool ColunaDeValor(const std::string& coluna)
{
    return coluna.rfind("VALOR", 0) == 0 || coluna == "RECEBIDO" || coluna == "PAGO" || coluna == "BAIXADO"
           || coluna == "SALDO";
}

// The five texts name different parameters, so one routine serves them by asking which are
// present. The company and the final date occur in all five and are bound without asking; the
// stock and bank texts have neither initial date, base date nor local company. The account matters
// only to Detalhe::Conta and is ignored for the rest.
void AbreDetalhe(db::Query& q, Detalhe detalhe, const BalancoParametros& p, const std::optional<std::string>& conta)
{
    // The order matters: the query is closed before its text changes, and the parameters are
    // looked up only once the new text is set, so that they belong to it and not to the previous
    // detail.
    q.Close();
    q.SetSQL(SqlDetalhe(detalhe));
    auto has = [&](const char* name) { return q.GetParams().FindParam(name) != nullptr; };
    bindEmpresa(q.ParamByName("CODIGO_EMPRESA"), p.codigoEmpresa);
    if (has("CODIGO_EMPRESA_LOCAL"))
        bindEmpresa(q.ParamByName("CODIGO_EMPRESA_LOCAL"), p.codigoEmpresaLocal);
    if (has("DATA_INICIAL"))
        q.ParamByName("DATA_INICIAL").SetAsDateTime(p.dataInicial);
    q.ParamByName("DATA_FINAL").SetAsDateTime(p.dataFinal);
    if (has("DATA_BASE"))
        q.ParamByName("DATA_BASE").SetAsDateTime(p.dataBase);
    // A missing or empty account is bound as null, which the text matches against titles whose
    // commitment has no accounting account. Bound as an ordinary value it would have to equal a
    // real account, and those titles could not be reached.
    if (has("CONTA")) {
        if (conta && !conta->empty())
            q.ParamByName("CONTA").SetAsString(*conta);
        else
            q.ParamByName("CONTA").Clear();
    }
    q.Open();
}

// Kept apart from SqlDetalhe because this text needs the account's number and name and the bank's
// code, which AbreDetalhe does not bind.
const std::vector<std::string>& SqlDetalheBanco()
{
    return kSqlBanco;
}

// The number is the printed one, digit included: account 1234 with digit 5 is looked up as 1234-5,
// and without a digit as 1234. If several accounts share number, name and bank, all are listed,
// each with its own running balance. Movements with the same date and time share one balance:
// after an opening 1000, entries of 200 and -50 at the same moment both show 1150.
void AbreDetalheBanco(db::Query& q, const BalancoParametros& p, const std::string& numeroConta, const std::string& descricaoConta,
                      double codigoBanco)
{
    q.Close();
    q.SetSQL(kSqlBanco);
    bindEmpresa(q.ParamByName("CODIGO_EMPRESA"), p.codigoEmpresa);
    // The time of day counts here. With a final date of 30/06 at midnight, a movement stamped
    // exactly then is included, and one at 14:00 that day is not.
    q.ParamByName("DATA_FINAL").SetAsDateTime(p.dataFinal);
    q.ParamByName("NUMERO_CONTA").SetAsString(numeroConta);
    q.ParamByName("DESCRICAO_CONTA").SetAsString(descricaoConta);
    q.ParamByName("CODIGO_BANCO").SetAsFloat(codigoBanco);
    q.Open();
}

} // namespace korva::balanco
