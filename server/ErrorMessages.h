#pragma once
// The server's error texts: SQLite failures in the ORA-nnnnn style, and the
// readable Portuguese messages of korva.pkg_erro.mensagem_erro.
#include <string>

namespace korva::server {

// rc is SQLite's extended result code, message its error text.
std::string ServerErrorText(int rc, const std::string& message);

// The message shown to the user for an error's whole text.
std::string MensagemErro(const std::string& text);

} // namespace korva::server
