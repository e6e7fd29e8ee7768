#pragma once
// The dialect's error texts that carry a server's words, on both servers, and
// the readable Portuguese messages of korva.pkg_erro.mensagem_erro. SQLite's
// failures in the ORA-nnnnn style are the embedded server's
// (SqliteErrorText.h).
#include <string>

namespace korva::server {

// The dialect's texts for a full disk (ORA-01653, the table that cannot grow)
// and for text the database's encoding refuses (ORA-29275), on both servers;
// message is the server's own words, kept at the end.
std::string DiskFullText(const std::string& message);
std::string UnreadableTextText(const std::string& message);

// The message shown to the user for an error's whole text.
std::string MensagemErro(const std::string& text);

} // namespace korva::server
