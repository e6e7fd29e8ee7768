/*
 * Holds the two company lists, both limited to what korva.permissao_empresa grants, and looks up a
 * company's name by running one of them. The second list is derived from the first when the
 * program starts, so an edit to the base text reaches both.
 */
#include "reports/balanco/BalancoLookups.h"

#include "platform/db/Query.h"

namespace korva::balanco {

namespace {

const std::vector<std::string> kSqlEmpresa = {
    "select tmp.codigo_empresa",
    "   ,   tmp.razao_social",
    "   ,   tmp.descricao",
    "  from (select codigo_empresa",
    "           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social",
    "           ,    razao_social   descricao",
    "         from korva_fis.empresa",
    "        where korva.permissao_empresa(empresa.codigo_empresa) = 1",
    "       ) tmp",
    " order by tmp.codigo_empresa",
};

// The same lines with the entry 0 for every company between the company
// select and the end of the inline view.
std::vector<std::string> comTodas()
{
    std::vector<std::string> linhas = kSqlEmpresa;
    // Position 8 is the line that closes the inline view, so the union lands right after the where
    // clause at 7. Adding or removing a line above it in kSqlEmpresa means changing this number.
    linhas.insert(linhas.begin() + 8, {"        union all",
                                       "        select 0 codigo_empresa",
                                       "           ,  ' <Todas>' razao_social",
                                       "           ,  ' <Todas>' descricao",
                                       "         from korva.dual"});
    return linhas;
}

const std::vector<std::string> kSqlEmpresaLocal = comTodas();

} // namespace

const std::vector<std::string>& TBalancoLookups::SqlEmpresa() { return kSqlEmpresa; }
const std::vector<std::string>& TBalancoLookups::SqlEmpresaLocal() { return kSqlEmpresaLocal; }

// Scans the whole list until the code matches, skipping null codes; an unknown or unpermitted code
// gives an empty string. Code 0 finds ' <Todas>' only with the list that has that entry.
std::string TBalancoLookups::RazaoSocial(const std::vector<std::string>& sql, double codigo)
{
    db::Query q("Data_Base");
    q.SetSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next())
        if (!q.FieldByName("CODIGO_EMPRESA").IsNull() && q.FieldByName("CODIGO_EMPRESA").AsFloat() == codigo)
            return q.FieldByName("RAZAO_SOCIAL").AsString();
    return {};
}

} // namespace korva::balanco
