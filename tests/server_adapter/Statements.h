/*
 * Builds SQL texts as plain strings for the translation tests: a company list, a warehouse list, a
 * wrapper that nests a statement in a search, and one long report constant. The builders work from
 * their arguments alone and keep no state, so they can be called in any order. The tests pass the
 * warehouse text through the wrapper before translating it, and translate the company list and the
 * report directly. Blanks, line breaks and letter case inside the literals are part of the test
 * input.
 */
#pragma once
// Statements the module and its reports send, word for word.
#include <string>

namespace korva::test {

// The inner view reuses the name razao_social for a label built from code and name, and keeps the
// bare name as descricao. In Oracle, company 7 named X reads '( 07) X', because to_char leaves a
// blank for the sign.
inline std::string EmpresaQuery(bool withAll)
{
    std::string q = "select tmp.codigo_empresa\n"
                    "   ,   tmp.razao_social\n"
                    "   ,   tmp.descricao\n"
                    "  from (select codigo_empresa\n"
                    "           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social\n"
                    "           ,    razao_social   descricao\n"
                    "         from korva_fis.empresa\n"
                    "        where korva.permissao_empresa(empresa.codigo_empresa) = 1\n";
    // The added row must give the same three columns in the same order as the first branch. Its
    // code 0 sorts ahead of positive codes.
    if (withAll)
        q += "        union all\n"
             "        select 0 codigo_empresa\n"
             "           ,  ' <Todas>' razao_social\n"
             "           ,  ' <Todas>' descricao\n"
             "         from korva.dual\n";
    // Closes the view opened in the first piece. The order stands outside it and so covers both
    // union branches.
    q += "       ) tmp\n"
         " order by tmp.codigo_empresa";
    return q;
}

// Lists active warehouses the user may see, leaving out those stored in clausula_in under key 1.
// The quoted aliases keep their accents and case, so a condition wrapped around this text must
// quote them in the same way.
inline std::string WarehouseStatement(bool withCompany)
{
    std::string s =
        "  select tmp.codigo_almoxarifado \"Código\"    ,   tmp.nome \"Descrição\"                "
        "from(select codigo_almoxarifado                  ,   nome                                 ,   ativo   "
        "                            from korva_mat.almoxarifado             where "
        "korva.permissao_empresa(codigo_empresa) = 1            and not exists (select 1 from korva.clausula_in c "
        "where c.chave = 1 and c.numero = almoxarifado.codigo_almoxarifado)           ";
    // Starts with "and" because the where clause already holds conditions.
    if (withCompany)
        s += " and  codigo_empresa = 3";
    s += "          and ativo  = 1    ";
    s += "         order by codigo_almoxarifado asc ";
    s += "       )tmp  ";
    return s;
}

// The search dialog's wrapping of a caller's statement.
inline std::string SearchWrapped(const std::string& statement, const std::string& condition,
                                 const std::string& order = "ORDER BY \"Código\"")
{
    // The condition brings its own WHERE keyword, and an empty one leaves the rows unfiltered. The
    // line break before the closing parenthesis keeps a trailing "--" comment in the statement
    // from swallowing it. The default order needs a result column named "Código".
    return "SELECT * FROM (\n" + statement + "\n)\n/* Clausula WHERE */\n" + condition
           + "\n/* Clausula ORDER BY */\n" + order;
}

// A report-style statement in the shape of the balance sheet's inventory query.
inline const char* kInventoryReport =
    "select x.descricao, x.ordem, x.descricao_conta, x.conta, x.valor,\n"
    "       sum(x.valor) over () total_geral_ativo,\n"
    "       :total_ativo_receber total_ativo\n"
    "  from (select 'ESTOQUE' descricao, 0 ordem, '' descricao_conta, '' conta, sum(v.valor) valor\n"
    "          from (select round(nvl((korva_mat.custo_medio(m.codigo_material, to_date(:data_final), al.codigo_empresa) *\n"
    "                       korva_mat.estoque_atual_almoxarifado(m.codigo_material,al.codigo_almoxarifado,to_date(:data_final))),0),6) valor\n"
    "                  from korva_mat.almoxarifado al, korva_mat.estoque e, korva_mat.material m\n"
    "                 where al.codigo_almoxarifado in (select numero from korva.clausula_in c where c.chave = 1)\n"
    "                   and al.codigo_empresa = decode(nvl(:codigo_empresa,0),0,al.codigo_empresa,:codigo_empresa)\n"
    "                   and e.codigo_almoxarifado = al.codigo_almoxarifado\n"
    "                   and m.codigo_material = e.codigo_material\n"
    "                   and nvl(m.aplicacao_direta, 1) <> 1\n"
    "                union all\n"
    "                select 0 valor from korva.dual) v\n"
    "         group by 'ESTOQUE', 0\n"
    "        union all\n"
    "        select null descricao, 1 ordem, cc.descricao descricao_conta, cc.conta conta,\n"
    "               sum(korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :data_base)) valor\n"
    "          from korva_fin.titulo_receber t\n"
    "          inner join korva_ger.empenho em on em.codigo_empenho = t.codigo_empenho\n"
    "          left join korva_ger.grupo_empenho ge on ge.codigo_grupo_empenho = em.codigo_grupo_empenho\n"
    "          left outer join korva_fis.conta_contabil cc on cc.codigo_conta_contabil = em.codigo_conta_contabil\n"
    "         where t.data_emissao between :data_inicial and :data_final\n"
    "           and (t.data_baixa is null or t.data_baixa > :data_base)\n"
    "           and nvl(ge.tipo,'R') = 'A'\n"
    "           and abs(t.valor_titulo) > 0\n"
    "         group by 1, cc.descricao, cc.conta) x\n"
    " order by ordem, descricao, descricao_conta";

} // namespace korva::test
