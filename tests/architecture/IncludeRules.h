#pragma once
// The include rules of ARCHITECTURE.md, read from its table, and the check of
// one file's #include lines against them.
#include <string>
#include <vector>

namespace korva::test {

struct IncludeRule {
    std::string folder;               // "platform/db/"
    std::vector<std::string> allowed; // prefixes (a folder or one file); "*": any production folder
};

// The rows between the include-rules markers; throws std::runtime_error when
// the table is missing or a row cannot be read.
std::vector<IncludeRule> ParseIncludeRules(const std::string& markdown);

// The rule of the folder a file belongs to (the longest matching folder);
// nullptr for a file outside every ruled folder.
const IncludeRule* RuleFor(const std::vector<IncludeRule>& rules, const std::string& file);

// One line per #include of `text` (the file at `file`, relative to the
// repository root) that breaks its rule: "file:line: #include "x" — why".
// An include that names no file of the repository (a library header) is not
// checked; `exists` tells whether a repository-relative path is a file.
std::vector<std::string> IncludeViolations(const std::vector<IncludeRule>& rules, const std::string& file,
                                           const std::string& text, bool (*exists)(const std::string& path));

} // namespace korva::test
