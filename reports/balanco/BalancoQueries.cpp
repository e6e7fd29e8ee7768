/*
 * Runs the balance sheet as a chain of three SQL statements. Abre keeps a copy of the run's
 * values, binds the assets query and opens it; the handler called after that opening binds and
 * opens the inventory query, then the liabilities query. A total travels along as a parameter: the
 * assets' grand total goes into the inventory statement, whose own total goes into the liabilities
 * statement, which works out the result from it. The order of the three therefore cannot change.
 */
#include "reports/balanco/BalancoQueries.h"

namespace korva::balanco {

namespace {

// Binds a company code, or NULL when there is none. The receivables filter shows the cases: bound
// to 7 it keeps the rows of company 7; bound to 0 it compares a row's code with itself where
// permissao_empresa gives 1 and with NULL elsewhere, so companies without the right drop out;
// bound to NULL it compares with NULL and no row passes. A missing code must not be turned into 0
// here, which would widen the run to the permitted companies.
void bindEmpresa(db::Param& p, const std::optional<double>& codigo)
{
    if (codigo)
        p.SetAsFloat(*codigo);
    else
        p.Clear();
}

// Company 0 stands for every company the user may see, never for companies
// the lists would hide; the right is only asked for under 0, so a run for
// one company costs what it did.

// Receivables of origin F and O, and the active bank accounts of the flow,
// with the grand total taken before the zero balances are hidden.
const std::vector<std::string> kSqlRelatorio = {
    "select numero_conta",
    "     , descricao",
    "     , descricao_conta",
    "     , descricao_conta_numero_conta",
    "     , codigo_banco",
    "     , nome_banco",
    "     , valor_total",
    "     , saldo_total_conta",
    "     , ordem",
    "     , saldo_total",
    "  from (select tot.*",
    "             , sum(tot.valor_total) over () saldo_total",
    "          from (select movimento.numero_conta",
    "                     , movimento.descricao",
    "                     , movimento.descricao_conta",
    "                     , movimento.numero_conta || ' ' || movimento.descricao_conta descricao_conta_numero_conta",
    "                     , movimento.codigo_banco",
    "                     , movimento.nome_banco",
    "                     , decode(movimento.ordem, 0, sum(movimento.valor) over (), movimento.saldo_conta) valor_total",
    "                     , movimento.saldo_total_conta",
    "                     , movimento.ordem",
    "                  from (select to_char(null) numero_conta",
    "                             , 'CONTAS A RECEBER' descricao",
    "                             , to_char(null) descricao_conta",
    "                             , to_number(null) codigo_banco",
    "                             , to_char(null) nome_banco",
    "                             , sum(receber.valor) valor",
    "                             , 0 saldo_conta",
    "                             , 0 saldo_total_conta",
    "                             , 0 ordem",
    "                          from (select titulo.valor",
    "                                  from (select korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :data_base) valor",
    "                                          from korva_fin.titulo_receber t",
    "                                          join korva_fin.especie_titulo e",
    "                                            on e.sequencial_especie_titulo = t.sequencial_especie_titulo",
    "                                         where t.origem in ('F', 'O')",
    "                                           and (t.data_baixa is null or t.data_baixa > :data_base)",
    "                                           and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)",
    "                                           and t.data_emissao between :data_inicial and :data_final",
    "                                           and t.codigo_empresa = decode(:codigo_empresa, 0, decode(korva.permissao_empresa(t.codigo_empresa), 1, t.codigo_empresa), :codigo_empresa)",
    "                                       ) titulo",
    "                                 where titulo.valor <> 0",
    "                                union all",
    "                                select 0 valor from korva.dual",
    "                               ) receber",
    "                        union all",
    "                        select conta.numero_conta",
    "                             , to_char(null) descricao",
    "                             , conta.descricao_conta",
    "                             , conta.codigo_banco",
    "                             , conta.nome_banco",
    "                             , 0 valor",
    "                             , conta.saldo_conta",
    "                             , sum(conta.saldo_conta) over () saldo_total_conta",
    "                             , 1 ordem",
    "                          from (select c.numero_conta || decode(c.digito, null, null, '-' || c.digito) numero_conta",
    "                                     , c.nome descricao_conta",
    "                                     , b.codigo_banco",
    "                                     , b.nome nome_banco",
    "                                     , korva_fin.saldo_anterior(c.sequencial_conta_corrente, :data_final)",
    "                                       - nvl(s.valor_debito, 0) + nvl(s.valor_credito, 0) saldo_conta",
    "                                  from korva_fin.conta_corrente c",
    "                                  join korva_fin.agencia a",
    "                                    on a.sequencial_agencia = c.sequencial_agencia",
    "                                  join korva_fin.banco b",
    "                                    on b.codigo_banco = a.codigo_banco",
    "                                  left join (select sc.sequencial_conta_corrente",
    "                                                  , sum(sc.valor_debito) valor_debito",
    "                                                  , sum(sc.valor_credito) valor_credito",
    "                                               from korva_fin.saldo_conta sc",
    "                                              where sc.sequencial_conta_corrente > 0",
    "                                                and sc.data = :data_final",
    "                                              group by sc.sequencial_conta_corrente",
    "                                            ) s",
    "                                    on s.sequencial_conta_corrente = c.sequencial_conta_corrente",
    "                                 where c.ativa = 'S'",
    "                                   and c.incide_fluxo = 1",
    "                                   and c.codigo_empresa = decode(:codigo_empresa, 0, decode(korva.permissao_empresa(c.codigo_empresa), 1, c.codigo_empresa), :codigo_empresa)",
    "                               ) conta",
    "                       ) movimento",
    "               ) tot",
    "       ) balanco",
    " where :ocultar_saldo_zero = 0",
    "    or (:ocultar_saldo_zero = 1 and valor_total > 0)",
    " order by ordem, descricao_conta",
};

// Stock of the chosen warehouses (key 1 of the keyed list) valued at the final
// date, and the receivables of origin D and T booked to accounting accounts.
const std::vector<std::string> kSqlEstoque = {
    "select descricao",
    "     , descricao_conta",
    "     , valor",
    "     , ordem",
    "     , total_ativo",
    "     , sum(valor) over () + sum(total_ativo) over () total_geral_ativo",
    "     , conta",
    "  from (select 'ESTOQUE' descricao",
    "             , to_char(null) descricao_conta",
    "             , sum(estoque.valor) valor",
    "             , 0 ordem",
    "             , to_number(:total_ativo_receber) total_ativo",
    "             , to_char(null) conta",
    "          from (select round(nvl((korva_mat.custo_medio(m.codigo_material, to_date(:data_final), al.codigo_empresa)",
    "                                 * korva_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, to_date(:data_final))), 0), 6) valor",
    "                  from korva_mat.almoxarifado al",
    "                  join korva_mat.estoque es",
    "                    on es.codigo_almoxarifado = al.codigo_almoxarifado",
    "                  join korva_mat.material m",
    "                    on m.codigo_material = es.codigo_material",
    "                  join korva_mat.familia f",
    "                    on f.codigo_familia = m.codigo_familia",
    "                  join korva_mat.grupo g",
    "                    on g.codigo_familia = f.codigo_familia",
    "                   and g.codigo_grupo = m.codigo_grupo",
    "                 where al.codigo_almoxarifado in (select c.numero from korva.clausula_in c where c.chave = 1)",
    "                   and al.codigo_empresa = decode(nvl(:codigo_empresa, 0), 0, decode(korva.permissao_empresa(al.codigo_empresa), 1, al.codigo_empresa), :codigo_empresa)",
    "                   and m.aplicacao_direta <> 1",
    "                union all",
    "                select 0 valor from korva.dual",
    "               ) estoque",
    "        union all",
    "        select to_char(null) descricao",
    "             , cc.descricao descricao_conta",
    "             , sum(receber.valor) valor",
    "             , 1 ordem",
    "             , 0 total_ativo",
    "             , cc.conta",
    "          from (select korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :data_base) valor",
    "                     , emp.codigo_conta_contabil",
    "                  from korva_fin.titulo_receber t",
    "                  join korva_fin.especie_titulo e",
    "                    on e.sequencial_especie_titulo = t.sequencial_especie_titulo",
    "                  join korva_ger.empenho emp",
    "                    on emp.codigo_empenho = t.codigo_empenho",
    "                  join korva_ger.grupo_empenho ge",
    "                    on ge.codigo_grupo_empenho = emp.codigo_grupo_empenho",
    "                 where nvl(ge.tipo, 'R') = 'A'",
    "                   and t.origem in ('D', 'T')",
    "                   and (t.data_baixa is null or t.data_baixa > :data_base)",
    "                   and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)",
    "                   and t.codigo_empresa = decode(:codigo_empresa, 0, decode(korva.permissao_empresa(t.codigo_empresa), 1, t.codigo_empresa), :codigo_empresa)",
    "                   and t.data_emissao between :data_inicial and :data_final",
    "               ) receber",
    "          left join korva_fis.conta_contabil cc",
    "            on cc.codigo_conta_contabil = receber.codigo_conta_contabil",
    "         where receber.valor > 0",
    "         group by cc.descricao, cc.conta",
    "       ) ativo",
    " order by ordem, descricao, descricao_conta",
};

// Payables of origin M and O, and those of origin D and T booked through
// commitments of type P; one entry per cost row, as the cost rows are joined.
const std::vector<std::string> kSqlPassivo = {
    "select descricao",
    "     , descricao_conta",
    "     , valor",
    "     , ordem",
    "     , total_passivo",
    "     , nvl(to_number(:total_ativo), 0) - total_passivo prejuizo_acumulado",
    "     , abs(nvl(to_number(:total_ativo), 0) - total_passivo) diferenca_balanco",
    "     , conta",
    "  from (select grupo.descricao",
    "             , grupo.descricao_conta",
    "             , nvl(grupo.valor, 0) valor",
    "             , grupo.ordem",
    "             , nvl(sum(grupo.valor) over (), 0) total_passivo",
    "             , grupo.conta",
    "          from (select entrada.descricao",
    "                     , entrada.descricao_conta",
    "                     , sum(entrada.valor) valor",
    "                     , entrada.ordem",
    "                     , entrada.conta",
    "                  from (select 'CONTAS A PAGAR' descricao",
    "                             , to_char(null) descricao_conta",
    "                             , korva_fin.pkg_titulo_pagar.valor_aberto(tit.sequencial_titulo_pagar, :data_base) valor",
    "                             , 0 ordem",
    "                             , to_char(null) conta",
    "                          from korva_fin.titulo_pagar tit",
    "                          left join korva_fin.custo_titulo_pagar ctp",
    "                            on ctp.sequencial_titulo_pagar = tit.sequencial_titulo_pagar",
    "                          left join korva_ger.empenho emp",
    "                            on emp.codigo_empenho = ctp.codigo_empenho",
    "                          left join korva_ger.grupo_empenho ge",
    "                            on ge.codigo_grupo_empenho = emp.codigo_grupo_empenho",
    "                         where tit.origem in ('M', 'O')",
    "                           and (tit.data_baixa > :data_base or tit.data_baixa is null)",
    "                           and tit.codigo_empresa_local = decode(:codigo_empresa_local, 0, tit.codigo_empresa_local, :codigo_empresa_local)",
    "                           and tit.sequencial_titulo_pagar > 0",
    "                           and tit.data_emissao between :data_inicial and :data_final",
    "                           and tit.codigo_empresa = decode(:codigo_empresa, 0, decode(korva.permissao_empresa(tit.codigo_empresa), 1, tit.codigo_empresa), :codigo_empresa)",
    "                        union all",
    "                        select 'CONTAS A PAGAR' descricao",
    "                             , to_char(null) descricao_conta",
    "                             , 0 valor",
    "                             , 0 ordem",
    "                             , to_char(null) conta",
    "                          from korva.dual",
    "                        union all",
    "                        select to_char(null) descricao",
    "                             , cc.descricao descricao_conta",
    "                             , korva_fin.pkg_titulo_pagar.valor_aberto(tit.sequencial_titulo_pagar, :data_base) valor",
    "                             , 1 ordem",
    "                             , cc.conta",
    "                          from korva_fin.titulo_pagar tit",
    "                          join korva_fin.custo_titulo_pagar ctp",
    "                            on ctp.sequencial_titulo_pagar = tit.sequencial_titulo_pagar",
    "                          join korva_ger.empenho emp",
    "                            on emp.codigo_empenho = ctp.codigo_empenho",
    "                          join korva_ger.grupo_empenho ge",
    "                            on ge.codigo_grupo_empenho = emp.codigo_grupo_empenho",
    "                          left join korva_fis.conta_contabil cc",
    "                            on cc.codigo_conta_contabil = emp.codigo_conta_contabil",
    "                         where tit.origem in ('D', 'T')",
    "                           and nvl(ge.tipo, 'R') = 'P'",
    "                           and (tit.data_baixa > :data_base or tit.data_baixa is null)",
    "                           and tit.codigo_empresa_local = decode(:codigo_empresa_local, 0, tit.codigo_empresa_local, :codigo_empresa_local)",
    "                           and tit.sequencial_titulo_pagar > 0",
    "                           and tit.data_emissao between :data_inicial and :data_final",
    "                           and tit.codigo_empresa = decode(:codigo_empresa, 0, decode(korva.permissao_empresa(tit.codigo_empresa), 1, tit.codigo_empresa), :codigo_empresa)",
    "                       ) entrada",
    "                 group by entrada.descricao, entrada.descricao_conta, entrada.ordem, entrada.conta",
    "               ) grupo",
    "       ) passivo",
    " order by ordem, descricao_conta",
};

} // namespace

// The receivables are added up in one row (ORDEM 0) and the bank accounts follow (ORDEM 1); the 0
// from korva.dual keeps the receivables from being NULL when none qualifies. An account's balance
// is what saldo_anterior gives for the final date, less that day's debits plus its credits: 1000 -
// 200 + 50 = 850, or 1000 when the day has no row, thanks to nvl. SALDO_TOTAL is taken inside the
// subquery: 500 receivable with accounts of 300 and 0 gives 800 on each row, whether the account
// of 0 is hidden or not.
const std::vector<std::string>& TBalancoQueries::SqlRelatorio() { return kSqlRelatorio; }
// The stock row (ORDEM 0) is an aggregate without GROUP BY, so it comes back with 0 even when no
// warehouse matches. It alone carries the assets' total in TOTAL_ATIVO; the account rows carry 0,
// so summing that column counts the total once. With 800 passed in, stock of 200 and accounts of
// 50 and 30, TOTAL_GERAL_ATIVO is 280 + 800 = 1080 on every row. The warehouses come from
// korva.clausula_in and not from a parameter, so that list has to be filled before the query
// opens.
const std::vector<std::string>& TBalancoQueries::SqlEstoque() { return kSqlEstoque; }
// The extra row of 0 keeps the heading CONTAS A PAGAR present when nothing is owed, so there is a
// row to carry the totals. The result is worked out against the total passed in: with assets of
// 1080 and liabilities of 1200, PREJUIZO_ACUMULADO is -120 and DIFERENCA_BALANCO is 120. The first
// keeps its sign, the second does not.
const std::vector<std::string>& TBalancoQueries::SqlPassivo() { return kSqlPassivo; }

TBalancoQueries::TBalancoQueries()
    : Qr_Relatorio("Data_Base"), Qr_Estoque("Data_Base"), Qr_Passivo("Data_Base")
{
    Qr_Relatorio.SetSQL(kSqlRelatorio);
    Qr_Estoque.SetSQL(kSqlEstoque);
    Qr_Passivo.SetSQL(kSqlPassivo);
    // Only the assets query gets a handler, since its opening drives the other two. The lambda
    // holds `this`, so the object has to stay where it is for as long as Qr_Relatorio may open.
    Qr_Relatorio.AfterOpen = [this](db::Query& q) { Qr_RelatorioAfterOpen(q); };
}

// Asks Parametros once for the whole run. It has to be set beforehand: calling an empty
// std::function throws std::bad_function_call.
void TBalancoQueries::Abre()
{
    Abre(Parametros());
}

// Opens just the first query itself; the rest of the chain follows from that opening, in
// Qr_RelatorioAfterOpen. Whatever the handler needs has to be in place before Open is called.
void TBalancoQueries::Abre(const BalancoParametros& p)
{
    // Stored first because the handler is given only the query and reads the run's values from
    // here. The copy also outlives `p`, which is a temporary when the other overload calls.
    run_ = p;
    Qr_Relatorio.Close();
    bindEmpresa(Qr_Relatorio.ParamByName("CODIGO_EMPRESA"), p.codigoEmpresa);
    bindEmpresa(Qr_Relatorio.ParamByName("CODIGO_EMPRESA_LOCAL"), p.codigoEmpresaLocal);
    Qr_Relatorio.ParamByName("DATA_INICIAL").SetAsDateTime(p.dataInicial);
    // Used in two ways: as the inclusive end of the issue dates, and by equality to pick the day's
    // bank movements, where a time of day in the value would matter.
    Qr_Relatorio.ParamByName("DATA_FINAL").SetAsDateTime(p.dataFinal);
    // Decides what is still open: a receivable settled after this date counts as unpaid, one
    // settled on the date itself is left out. The function that values a receivable is given the
    // same date.
    Qr_Relatorio.ParamByName("DATA_BASE").SetAsDateTime(p.dataBase);
    // The statement compares a number: 0 lets the rows through unfiltered, 1 keeps those with
    // VALOR_TOTAL above 0. The other two statements have no such parameter, which is why bindComum
    // leaves it out.
    Qr_Relatorio.ParamByName("ocultar_saldo_zero").SetAsInteger(p.ocultarSaldoZero ? 1 : 0);
    // Called with the parameters bound and the query not yet open, so an exception thrown by
    // BeforeStep keeps it from opening.
    step(ChainStep::Assets);
    Qr_Relatorio.Open();
}

// Asks each open query for its record count and drops the number: the call is made for its effect,
// the fetching of the remaining rows. Closed queries are passed over, so calling this before a run
// does nothing.
void TBalancoQueries::ReadAll()
{
    for (db::Query* q : {&Qr_Relatorio, &Qr_Estoque, &Qr_Passivo})
        if (q->Active())
            q->RecordCount();
}

// Carries the run from the assets to the other two queries. Each is closed, bound, announced and
// opened in turn, and Qr_Passivo has to come last because it takes a figure that exists only once
// Qr_Estoque is open. With a SALDO_TOTAL of 800 and 280 of stock and accounts, Qr_Estoque is given
// 800 and yields 1080, which Qr_Passivo is given.
void TBalancoQueries::Qr_RelatorioAfterOpen(db::Query& q)
{
    // Taken from run_ rather than by asking Parametros again, so the three queries answer for the
    // same companies and dates even if the controls have changed since the run began.
    const BalancoParametros& p = run_;
    // The five parameters both remaining statements share; the total that each of them takes
    // besides is bound separately.
    auto bindComum = [&p](db::Query& alvo) {
        bindEmpresa(alvo.ParamByName("CODIGO_EMPRESA"), p.codigoEmpresa);
        alvo.ParamByName("DATA_INICIAL").SetAsDateTime(p.dataInicial);
        alvo.ParamByName("DATA_FINAL").SetAsDateTime(p.dataFinal);
        alvo.ParamByName("DATA_BASE").SetAsDateTime(p.dataBase);
        bindEmpresa(alvo.ParamByName("CODIGO_EMPRESA_LOCAL"), p.codigoEmpresaLocal);
    };

    Qr_Estoque.Close();
    bindComum(Qr_Estoque);
    // With every row hidden there is no current row: the total passed on is 0.
    Qr_Estoque.ParamByName("TOTAL_ATIVO_RECEBER").SetAsFloat(q.IsEmpty() ? 0.0 : q.FieldByName("SALDO_TOTAL").AsFloat());
    step(ChainStep::Inventory);
    Qr_Estoque.Open();

    Qr_Passivo.Close();
    bindComum(Qr_Passivo);
    // The total is the same on every row, so the current one will do. No test for an empty result
    // is needed, unlike for the assets: the ESTOQUE row always comes back and no outer filter can
    // remove it.
    Qr_Passivo.ParamByName("TOTAL_ATIVO").SetAsFloat(Qr_Estoque.FieldByName("TOTAL_GERAL_ATIVO").AsFloat());
    step(ChainStep::Liabilities);
    Qr_Passivo.Open();
}

} // namespace korva::balanco
