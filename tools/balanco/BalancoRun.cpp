#include "tools/balanco/BalancoRun.h"

#include "data/RotinasBanco.h"
#include "platform/core/SysUtils.h"

namespace korva::tools {

balanco::BalancoParametros AbreBalanco(const BalancoOptions& opt, balanco::TBalancoQueries& queries)
{
    data::LimpaClausulaIn(1);
    for (const auto& code : opt.almoxarifados)
        data::InsereClausulaIn(1, Variant(StrToInt(code)));

    balanco::BalancoParametros p;
    p.codigoEmpresa = opt.empresa ? *opt.empresa : data::EmpresaAtual();
    p.codigoEmpresaLocal = opt.empresaLocal;
    p.dataInicial = opt.de;
    p.dataFinal = opt.ate;
    p.dataBase = opt.base;
    p.ocultarSaldoZero = opt.ocultarSaldoZero;
    queries.Parametros = [p] { return p; };
    queries.Abre();
    return p;
}

} // namespace korva::tools
