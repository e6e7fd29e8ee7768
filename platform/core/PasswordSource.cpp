#include "platform/core/PasswordSource.h"

#include <cstdlib>
#include <fstream>
#include <istream>
#include <stdexcept>

namespace korva {

std::optional<std::string> PasswordFromEnvironment()
{
    const char* v = std::getenv("KORVA_PASSWORD");
    if (!v || !*v)
        return std::nullopt;
    return std::string(v);
}

std::string ReadPasswordLine(std::istream& in, const std::string& from)
{
    // Nothing to read at all is a missing first line, like an empty one.
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw std::runtime_error(from + " não traz uma senha na primeira linha");
    return line;
}

std::string ReadPasswordFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("não foi possível ler a senha do arquivo " + path);
    return ReadPasswordLine(in, "o arquivo " + path);
}

} // namespace korva
