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

const std::vector<std::string> kSqlEmpresaLocal = {
    "select tmp.codigo_empresa",
    "   ,   tmp.razao_social",
    "   ,   tmp.descricao",
    "  from (select codigo_empresa",
    "           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social",
    "           ,    razao_social   descricao",
    "         from korva_fis.empresa",
    "        where korva.permissao_empresa(empresa.codigo_empresa) = 1",
    "        union all",
    "        select 0 codigo_empresa",
    "           ,  ' <Todas>' razao_social",
    "           ,  ' <Todas>' descricao",
    "         from korva.dual",
    "       ) tmp",
    " order by tmp.codigo_empresa",
};

} // namespace

const std::vector<std::string>& TBalancoLookups::SqlEmpresa() { return kSqlEmpresa; }
const std::vector<std::string>& TBalancoLookups::SqlEmpresaLocal() { return kSqlEmpresaLocal; }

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
