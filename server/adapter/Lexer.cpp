#include "server/adapter/Lexer.h"

#include "server/Adapter.h"
#include "server/adapter/Identifiers.h"

#include <array>

namespace korva::server::adapter {
namespace {

bool IsIdentStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool IsIdentPart(unsigned char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Words that can never be an alias or a bare column name in the dialect.
constexpr std::array<std::string_view, 72> kReserved = {
    "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BEGIN", "BETWEEN", "BY", "CASE", "CHECK",
    "CONNECT", "CREATE", "CROSS", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END", "EXCEPT",
    "EXISTS", "FOR", "FROM", "FULL", "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IN", "INNER",
    "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "LEFT", "LIKE", "MINUS", "MODEL", "NATURAL",
    "NOT", "NULL", "NULLS", "OF", "ON", "OR", "ORDER", "OUTER", "OVER", "PARTITION", "PRIOR",
    "RETURNING", "REVOKE", "RIGHT", "SELECT", "SET", "START", "SYSDATE", "THEN", "TO", "UNION",
    "UNIQUE", "UPDATE", "USER", "USING", "VALUES", "WHEN", "WHERE", "WINDOW", "WITH", "FETCH"};

bool IsReserved(std::string_view upper)
{
    for (auto word : kReserved)
        if (word == upper)
            return true;
    return false;
}


} // namespace

std::string Where(std::string_view statement, uint32_t pos)
{
    uint32_t line = 1, column = 1;
    for (uint32_t i = 0; i < pos && i < statement.size(); ++i) {
        if (statement[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(statement[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::vector<Token> Tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    tokens.reserve(s.size() / 4 + 2);
    const size_t n = s.size();
    size_t i = 0;
    auto fail = [&](const std::string& what, size_t at) {
        throw AdapterError(what + " (" + Where(s, static_cast<uint32_t>(at)) + ")");
    };
    while (i < n) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t close = s.find("*/", i + 2);
            if (close == std::string_view::npos)
                fail("unterminated comment", i);
            i = close + 2;
            continue;
        }
        Token t;
        t.pos = static_cast<uint32_t>(i);
        const size_t start = i;
        if (IsIdentStart(static_cast<unsigned char>(c))) {
            while (i < n && IsIdentPart(static_cast<unsigned char>(s[i])))
                ++i;
            t.kind = TokenKind::Ident;
            t.value = UpperName(s.substr(start, i - start));
            t.reserved = i - start <= 10 && IsReserved(t.value);
        } else if (c == '"') {
            ++i;
            for (;;) {
                if (i >= n)
                    fail("ORA-01740: missing double quote in identifier", start);
                if (s[i] == '"') {
                    if (i + 1 < n && s[i + 1] == '"') {
                        t.value.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.value.push_back(s[i++]);
            }
            if (t.value.empty())
                fail("ORA-01741: illegal zero-length identifier", start);
            t.kind = TokenKind::QuotedIdent;
        } else if (c == '\'') {
            ++i;
            for (;;) {
                if (i >= n)
                    fail("ORA-01756: quoted string not properly terminated", start);
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            t.kind = TokenKind::String;
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
            while (i < n && IsDigit(s[i]))
                ++i;
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && IsDigit(s[i]))
                    ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < n && IsDigit(s[j])) {
                    i = j;
                    while (i < n && IsDigit(s[i]))
                        ++i;
                }
            }
            t.kind = TokenKind::Number;
        } else if (c == ':' && i + 1 < n
                   && (IsIdentStart(static_cast<unsigned char>(s[i + 1])) || IsDigit(s[i + 1]))) {
            ++i;
            while (i < n && IsIdentPart(static_cast<unsigned char>(s[i])))
                ++i;
            t.kind = TokenKind::Bind;
            t.value = UpperName(s.substr(start + 1, i - start - 1));
        } else {
            static constexpr std::string_view kTwo[] = {"||", "<=", ">=", "<>", "!=", "^=", ":="};
            t.kind = TokenKind::Symbol;
            size_t len = 0;
            if (i + 1 < n) {
                const std::string_view two = s.substr(i, 2);
                for (auto sym : kTwo) {
                    if (two == sym) {
                        len = 2;
                        break;
                    }
                }
            }
            if (len == 0) {
                switch (c) {
                case '(': case ')': case ',': case '.': case ';': case '+': case '-':
                case '*': case '/': case '=': case '<': case '>':
                    len = 1;
                    break;
                default:
                    fail("ORA-00911: invalid character", i);
                }
            }
            i += len;
        }
        t.end = static_cast<uint32_t>(i);
        t.text = s.substr(start, i - start);
        tokens.push_back(std::move(t));
    }
    Token end;
    end.kind = TokenKind::End;
    end.pos = end.end = static_cast<uint32_t>(n);
    tokens.push_back(std::move(end));
    return tokens;
}

} // namespace korva::server::adapter
