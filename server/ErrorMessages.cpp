#include "server/ErrorMessages.h"

#include <cctype>

namespace korva::server {

std::string DiskFullText(const std::string& message)
{
    return "ORA-01653: sem espaço para gravar no banco de dados: o disco está cheio ou o banco atingiu o tamanho "
           "máximo; libere espaço e tente de novo (" + message + ")";
}

std::string UnreadableTextText(const std::string& message)
{
    return "ORA-29275: o texto contém bytes que não formam caracteres válidos na codificação do banco de dados "
           "(UTF-8); corrija o texto informado (" + message + ")";
}

std::string MensagemErro(const std::string& text)
{
    std::size_t pos = 0;
    while ((pos = text.find("ORA-", pos)) != std::string::npos) {
        const std::size_t start = pos;
        pos += 4;
        if (pos + 5 > text.size())
            break;
        bool digits = true;
        for (std::size_t i = 0; i < 5; ++i)
            digits = digits && std::isdigit(static_cast<unsigned char>(text[pos + i]));
        if (!digits)
            continue;
        const int code = std::stoi(text.substr(pos, 5));
        if (code >= 20000 && code <= 20999) {
            std::size_t from = pos + 5;
            if (from < text.size() && text[from] == ':')
                ++from;
            if (from < text.size() && text[from] == ' ')
                ++from;
            const std::size_t eol = text.find_first_of("\r\n", from);
            return text.substr(from, eol == std::string::npos ? std::string::npos : eol - from);
        }
        switch (code) {
        case 1:
            return "Já existe um registro com esta chave. Verifique os dados informados.";
        case 2291:
            return "Registro relacionado não encontrado: a chave informada não existe no cadastro de origem.";
        case 942:
        case 4043:
            return "Tabela ou objeto do banco de dados não encontrado.";
        case 1031:
            return "Usuário sem permissão para executar esta operação.";
        case 1722:
            return "Número inválido.";
        case 1653:
            return "Sem espaço para gravar no banco de dados: libere espaço em disco e tente de novo.";
        case 29275:
            return "O texto contém caracteres inválidos para o banco de dados.";
        case 1858:
        case 1861:
        case 1843:
            return "Data inválida.";
        case 3113:
        case 3114:
        case 1012:
            return "A conexão com o banco de dados foi perdida. Entre novamente no sistema.";
        default:
            break;
        }
        (void)start;
    }
    return text;
}

} // namespace korva::server
