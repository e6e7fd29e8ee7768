#include "tools/balanco/BalancoRun.h"

#include "data/ModuleSettings.h"
#include "data/RotinasBanco.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/ReadSnapshot.h"

#include "reports/balanco/BalancoComparacao.h"
#include "reports/balanco/BalancoLookups.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace korva::tools {

namespace {

std::string FormatCode(double code)
{
    return code == std::floor(code) && std::fabs(code) < 1e15 ? std::to_string(static_cast<long long>(code))
                                                               : std::to_string(code);
}

} // namespace

balanco::BalancoParametros AbreBalanco(const BalancoOptions& opt, balanco::TBalancoQueries& queries,
                                       const std::function<void(const balanco::BalancoParametros&)>& alsoRead,
                                       balanco::TBalancoQueries* anterior)
{
    // The window offers only the companies the user may see; the tool takes
    // a company code as typed, so it asks the same lists. Without --empresa
    // the session's company is the host's default, not a right: asked the same.
    const double empresa = opt.empresa ? *opt.empresa : data::EmpresaAtual();
    if (empresa != 0 && balanco::TBalancoLookups::RazaoSocial(balanco::TBalancoLookups::SqlEmpresa(), empresa).empty())
        throw std::runtime_error("o usuário não tem acesso à empresa " + FormatCode(empresa));
    if (opt.empresaLocal != 0
        && balanco::TBalancoLookups::RazaoSocial(balanco::TBalancoLookups::SqlEmpresaLocal(), opt.empresaLocal).empty())
        throw std::runtime_error("o usuário não tem acesso à empresa local " + FormatCode(opt.empresaLocal));
    data::LimpaClausulaIn(1);
    for (const auto& code : opt.almoxarifados)
        data::InsereClausulaIn(1, Variant(StrToInt(code)));

    balanco::BalancoParametros p;
    p.codigoEmpresa = empresa;
    p.codigoEmpresaLocal = opt.empresaLocal;
    p.dataInicial = opt.de;
    p.dataFinal = opt.ate;
    p.dataBase = opt.base;
    p.ocultarSaldoZero = opt.ocultarSaldoZero;
    queries.Parametros = [p] { return p; };
    db::ReadSnapshot snapshot("Data_Base");
    queries.Abre(p);
    queries.ReadAll();
    if (alsoRead)
        alsoRead(p);
    if (anterior && opt.compararCom) {
        const balanco::BalancoParametros antes = balanco::ParametrosComparados(p, *opt.compararCom);
        anterior->Parametros = [antes] { return antes; };
        anterior->Abre(antes);
        anterior->ReadAll();
    }
    snapshot.End();
    return p;
}

std::string ComandoHabilitaPapel(const std::string& demoRolePassword, bool postgres)
{
    std::string senha = data::ModuleSettings::Load().rolePassword;
    if (senha.empty())
        senha = demoRolePassword;
    if (senha.empty()) {
        if (postgres)
            throw Exception("a senha do papel KORVA_USER não foi informada: defina KORVA_ROLE_PASSWORD"
                            " (ou ROLE_PASSWORD= em korva.conf) com a senha que korva-server init mostrou");
        return {};
    }
    return "SET ROLE KORVA_USER IDENTIFIED BY " + senha;
}

} // namespace korva::tools
