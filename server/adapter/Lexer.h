#pragma once
// Splits one statement of the dialect into tokens. Comments vanish here, so a
// bind-like text inside a comment or a string literal never becomes a bind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva::server::adapter {

enum class TokenKind {
    Ident,       // unquoted identifier or keyword; value is upper case
    QuotedIdent, // "name": value is the name as written, "" undoubled
    String,      // 'text': text keeps the quotes and doubled quotes
    Number,
    Bind,        // :name or :1; value is the upper-cased name
    Symbol,      // punctuation and operators; text is the symbol
    End
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text; // exactly as written
    std::string value;
    uint32_t pos = 0;      // byte offset in the statement
    uint32_t end = 0;      // one past the last byte
    bool reserved = false; // Ident: a word that can never name a column or alias

    bool Is(std::string_view symbol) const { return kind == TokenKind::Symbol && text == symbol; }
    bool IsWord(std::string_view upperWord) const { return kind == TokenKind::Ident && value == upperWord; }
};

// Throws AdapterError on a character the dialect does not have.
std::vector<Token> Tokenize(std::string_view statement);

// "line L, column C" of a byte offset, for error texts.
std::string Where(std::string_view statement, uint32_t pos);

} // namespace korva::server::adapter
