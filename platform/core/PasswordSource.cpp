#include "platform/core/PasswordSource.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace korva {

std::optional<std::string> PasswordFromEnvironment()
{
    const char* v = std::getenv("KORVA_PASSWORD");
    if (!v || !*v)
        return std::nullopt;
    return std::string(v);
}

std::string ReadPasswordFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        throw std::runtime_error("não foi possível ler a senha do arquivo " + path);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw std::runtime_error("o arquivo " + path + " não traz uma senha na primeira linha");
    return line;
}

} // namespace korva
