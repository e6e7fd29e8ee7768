#include "data/ControlTexts.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace korva::data {

ControlTexts& ControlTexts::Instance()
{
    static ControlTexts texts;
    return texts;
}

bool ControlTexts::LoadFromFile(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in || S_ISDIR(st.st_mode))
        throw Exception("Não foi possível ler o arquivo de traduções \"" + path + "\": " +
                        (S_ISDIR(st.st_mode) ? std::string("é uma pasta") : std::string(std::strerror(errno))));
    sections_.clear();
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            sections_.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || sections_.empty())
            continue;
        sections_.back().second[Trim(line.substr(0, eq))] = line.substr(eq + 1);
    }
    if (in.bad())
        throw Exception("Não foi possível ler o arquivo de traduções \"" + path + "\"");
    return true;
}

void ControlTexts::SelectLanguage(int index)
{
    if (sections_.empty()) {
        selected_.clear();
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(sections_.size()) - 1);
    selected_ = sections_[static_cast<std::size_t>(index)].first;
}

std::vector<std::string> ControlTexts::Sections() const
{
    std::vector<std::string> names;
    for (const auto& s : sections_)
        names.push_back(s.first);
    return names;
}

std::string ControlTexts::Text(const std::string& key, const std::string& builtIn) const
{
    if (!active_)
        return builtIn;
    for (const auto& s : sections_) {
        if (s.first != selected_)
            continue;
        auto it = s.second.find(key);
        return it == s.second.end() ? builtIn : it->second;
    }
    return builtIn;
}

} // namespace korva::data
