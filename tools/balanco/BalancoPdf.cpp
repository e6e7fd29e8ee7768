#include "tools/balanco/BalancoPdf.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "reports/balanco/BalancoLookups.h"

#include <QDir>
#include <QFileInfo>

namespace korva::tools {

balanco::BalancoCabecalho CabecalhoBalanco(const BalancoOptions& opt, double codigoEmpresa)
{
    using balanco::TBalancoLookups;
    balanco::BalancoCabecalho c;
    c.empresaLocal = QString::fromStdString(TBalancoLookups::RazaoSocial(TBalancoLookups::SqlEmpresaLocal(), opt.empresaLocal));
    c.empresa = QString::fromStdString(TBalancoLookups::RazaoSocial(TBalancoLookups::SqlEmpresa(), codigoEmpresa));
    c.periodo = QString::fromStdString(DateToStr(opt.de) + " a " + DateToStr(opt.ate));
    c.dataBase = QString::fromStdString(DateToStr(opt.base));
    std::string almox;
    for (std::size_t i = 0; i < opt.almoxarifados.size(); ++i)
        almox += (i ? "," : "") + opt.almoxarifados[i];
    c.almoxarifado = QString::fromStdString(almox);
    c.ocultarSaldoZero = opt.ocultarSaldoZero;
    return c;
}

void ChecaDestinoPdf(const BalancoOptions& opt)
{
    // Said in the tool's words before any page is made, as the text output does.
    const QFileInfo target(QString::fromStdString(opt.saida));
    if (!target.absoluteDir().exists() || target.isDir())
        throw Exception("Não foi possível criar o arquivo \"" + opt.saida + "\"");
}

void GravaBalancoPdf(balanco::TBalancoLayout& layout, const balanco::BalancoCabecalho& cabecalho, const BalancoOptions& opt)
{
    ChecaDestinoPdf(opt);
    layout.Cabecalho = [&cabecalho] { return cabecalho; };
    layout.ppReport.deviceType = "PDFFile";
    layout.ppReport.outputFileName = opt.saida;
    layout.ppReport.Print();
}

void GravaComparacaoPdf(balanco::TBalancoComparacaoLayout& layout, const std::vector<balanco::LinhaComparada>& linhas,
                        const balanco::BalancoCabecalho& cabecalho, const BalancoOptions& opt)
{
    ChecaDestinoPdf(opt);
    layout.Preenche(linhas, cabecalho, QString::fromStdString(DateToStr(*opt.compararCom)));
    layout.ppReport.deviceType = "PDFFile";
    layout.ppReport.outputFileName = opt.saida;
    layout.ppReport.Print();
}

} // namespace korva::tools
