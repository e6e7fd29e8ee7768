#include "tests/architecture/IncludeRules.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace korva::test {

namespace {

const char* const kBegin = "<!-- include-rules:begin -->";
const char* const kEnd = "<!-- include-rules:end -->";

// Folders whose files the production code never includes.
const char* const kNeverIncluded[] = {"tests/", "bench/"};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::vector<std::string> BacktickedItems(const std::string& cell)
{
    std::vector<std::string> items;
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos)
            break;
        if (close > open + 1)
            items.push_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return items;
}

// The name an include line names (between quotes or angle brackets), or
// empty when the line is no include. Hand-written rather than std::regex:
// GCC 12's <regex> draws false uninitialised-use warnings under the sanitizer
// build, which must stay warning-free.
std::string IncludedName(const std::string& line)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<'))
        return {};
    const std::size_t end = line.find_first_of("\">", i + 1);
    if (end == std::string::npos || end == i + 1)
        return {};
    return line.substr(i + 1, end - i - 1);
}

// The repository-relative path an include names, or empty when it names no
// file of the repository. Includes are written from the root; a bare name is
// tried beside the including file.
std::string Resolve(const std::string& file, const std::string& included, bool (*exists)(const std::string&))
{
    if (exists(included))
        return included;
    const std::string beside = (std::filesystem::path(file).parent_path() / included).lexically_normal().string();
    if (exists(beside))
        return beside;
    return {};
}

std::string Describe(const IncludeRule& rule)
{
    std::string text = rule.folder + " may include only itself";
    for (const std::string& a : rule.allowed)
        text += ", " + a;
    return text;
}

} // namespace

std::vector<IncludeRule> ParseIncludeRules(const std::string& markdown)
{
    const std::size_t begin = markdown.find(kBegin);
    const std::size_t end = markdown.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        throw std::runtime_error("no include-rules table in the architecture document");
    std::istringstream rows(markdown.substr(begin, end - begin));
    std::vector<IncludeRule> rules;
    for (std::string line; std::getline(rows, line);) {
        if (!StartsWith(line, "| `"))
            continue;
        const std::size_t split = line.find('|', 1);
        if (split == std::string::npos)
            throw std::runtime_error("include rule without columns: " + line);
        const auto folder = BacktickedItems(line.substr(1, split - 1));
        if (folder.size() != 1 || folder[0].back() != '/')
            throw std::runtime_error("include rule without one folder: " + line);
        rules.push_back(IncludeRule{folder[0], BacktickedItems(line.substr(split + 1))});
    }
    if (rules.empty())
        throw std::runtime_error("the include-rules table has no rows");
    return rules;
}

const IncludeRule* RuleFor(const std::vector<IncludeRule>& rules, const std::string& file)
{
    const IncludeRule* best = nullptr;
    for (const IncludeRule& r : rules)
        if (StartsWith(file, r.folder) && (!best || r.folder.size() > best->folder.size()))
            best = &r;
    return best;
}

std::vector<std::string> IncludeViolations(const std::vector<IncludeRule>& rules, const std::string& file,
                                           const std::string& text, bool (*exists)(const std::string& path))
{
    std::vector<std::string> found;
    const IncludeRule* rule = RuleFor(rules, file);
    if (!rule)
        return found;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string name = IncludedName(line);
        if (name.empty())
            continue;
        const std::string target = Resolve(file, name, exists);
        if (target.empty())
            continue; // a library's header
        bool ok = StartsWith(target, rule->folder);
        for (const std::string& a : rule->allowed)
            ok = ok || StartsWith(target, a) || (a == "*" && RuleFor(rules, target) != nullptr);
        for (const char* never : kNeverIncluded)
            ok = ok && !StartsWith(target, never);
        if (!ok)
            found.push_back(file + ":" + std::to_string(number) + ": " + line + " — " + Describe(*rule) +
                            " (ARCHITECTURE.md, Include rules)");
    }
    return found;
}

} // namespace korva::test
