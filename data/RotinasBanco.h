#pragma once
// Small questions the windows ask the database, each on its own query on
// Data_Base, nothing cached between calls.
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace korva::data {

// The company's name in upper case (a..z only), "<Todas>" for 0 or less
// without asking the database, empty text when the company does not exist.
std::string NomeEmpresa(double codigoEmpresa);
// The current company's logo, or nullptr (also for a company the user may
// not see); never raises.
std::unique_ptr<QImage> LogotipoEmpresa();
std::string UsuarioBanco();
std::int32_t EmpresaAtual();
// Whether the user's rights cover the company. The session's company is the
// host's choice, not the user's right: whatever shows or runs for it asks first.
bool EmpresaPermitida(double codigoEmpresa);
TDateTime DataServidor();

void LimpaClausulaIn(std::int32_t chave);
// Numbers go to NUMERO, dates to DATA, texts to CARACTER; any other kind is
// refused with "Tipo de dado inválido!" before anything reaches the database.
void InsereClausulaIn(std::int32_t chave, const Variant& valor);
// The text InsereClausulaIn sends for a value, and the column it goes to.
// Numbers use the regional decimal separator and the shortest form that reads
// back to the same double; dates the short date format, with the time when it
// is not midnight. The session's national-language settings read both back.
struct ValorClausulaIn {
    const char* coluna; // "NUMERO", "DATA" or "CARACTER"
    std::string texto;
};
ValorClausulaIn TextoClausulaIn(const Variant& valor);

// Warns, focuses the field at fault (when given) and returns false for a range
// that cannot be used: no start, no end, or an end before the start.
bool ValidaPeriodo(QWidget* campoInicio, QWidget* campoFim, TDateTime inicio, TDateTime fim);

// The connection parameters the host left for the module ("*BDE*" rows), as
// lines NAME=value in n_value order; the rows are deleted once read.
void LeParametrosSessao(std::string& parametros);

} // namespace korva::data
