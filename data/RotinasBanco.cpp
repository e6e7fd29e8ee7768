#include "data/RotinasBanco.h"

#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"

#include <QByteArray>

#include <cmath>

namespace korva::data {

namespace {

std::string shortestFloat(double v)
{
    // The server's number reader wants digits, never an exponent.
    std::string s = ShortestPlainText(v);
    for (char& c : s)
        if (c == '.') c = Settings().decimalSeparator;
    return s;
}

} // namespace

std::string NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return "<Todas>";
    db::Query q("Data_Base");
    q.SetSQL({"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    q.ParamByName("empresa").SetAsFloat(codigoEmpresa);
    q.Open();
    return UpperCase(q.FieldByName("NOME").AsString());
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    try {
        if (!EmpresaPermitida(EmpresaAtual()))
            return nullptr;
        db::Query q("Data_Base");
        q.SetSQL({"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"});
        q.Open();
        if (q.IsEmpty() || q.FieldByName("LOGOTIPO").IsNull())
            return nullptr;
        const Variant v = q.FieldByName("LOGOTIPO").AsVariant();
        const std::string& bytes = v.RawBytes();
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))))
            return nullptr;
        return image;
    } catch (...) {
        // A missing logo never stops a report.
        return nullptr;
    }
}

std::string UsuarioBanco()
{
    db::Query q("Data_Base");
    q.SetSQL({"select user \"USER\" from dual"});
    q.Open();
    return q.FieldByName("USER").AsString();
}

std::int32_t EmpresaAtual()
{
    db::Query q("Data_Base");
    q.SetSQL({"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"});
    q.Open();
    return q.FieldByName("EMPRESA").AsInteger();
}

bool EmpresaPermitida(double codigoEmpresa)
{
    db::Query q("Data_Base");
    q.SetSQL({"select korva.permissao_empresa(:empresa) PERMITIDA from dual"});
    q.ParamByName("empresa").SetAsFloat(codigoEmpresa);
    q.Open();
    return q.FieldByName("PERMITIDA").AsInteger() == 1;
}

TDateTime DataServidor()
{
    db::Query q("Data_Base");
    q.SetSQL({"SELECT SYSDATE \"Data\" FROM DUAL"});
    q.Open();
    return q.FieldByName("Data").AsDateTime();
}

void LimpaClausulaIn(std::int32_t chave)
{
    db::Query q("Data_Base");
    q.SetSQL({"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"});
    q.ParamByName("Chave").SetAsInteger(chave);
    q.ExecSQL();
}

ValorClausulaIn TextoClausulaIn(const Variant& valor)
{
    switch (valor.Kind()) {
    case VarKind::SmallInt:
    case VarKind::Integer:
    case VarKind::Byte:
        return {"NUMERO", IntToStr(valor.AsInt64())};
    case VarKind::Single:
    case VarKind::Double:
        return {"NUMERO", shortestFloat(valor.AsDouble())};
    case VarKind::Currency:
        return {"NUMERO", FloatToStr(valor.AsDouble())};
    case VarKind::Date:
        return {"DATA", DateTimeToStr(valor.AsDateTime())};
    case VarKind::String:
    case VarKind::UString:
        return {"CARACTER", valor.RawBytes()};
    default:
        throw Exception("Tipo de dado inválido!");
    }
}

void InsereClausulaIn(std::int32_t chave, const Variant& valor)
{
    const ValorClausulaIn v = TextoClausulaIn(valor);
    const std::string coluna = v.coluna;
    db::Query q("Data_Base");
    q.SetSQL({"INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , ",
              coluna == "NUMERO" ? "NUMERO ) " : coluna == "DATA" ? "DATA )" : "CARACTER ) ",
              "VALUES ( :CHAVE , :DADOS )"});
    q.ParamByName("CHAVE").SetAsInteger(chave);
    q.ParamByName("DADOS").SetAsString(v.texto);
    q.ExecSQL();
}

void LeParametrosSessao(std::string& parametros)
{
    db::Query q("Data_Base");
    q.SetSQL({"select * from korva.korva_session where name like '*BDE*%' order by n_value"});
    q.Open();
    std::string texto;
    bool primeira = true;
    for (; !q.Eof(); q.Next()) {
        if (!primeira)
            texto += "\r\n";
        primeira = false;
        texto += StringReplaceAll(q.FieldByName("name").AsString(), "*BDE*", "") + "=" + q.FieldByName("c_value").AsString();
    }
    q.Close();
    parametros = texto;
    q.SetSQL({"delete korva.korva_session where name like '*BDE*%'"});
    q.ExecSQL();
}

} // namespace korva::data
