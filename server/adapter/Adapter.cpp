/*
 * Translates one statement for the target database: the text is tokenized, parsed into a tree,
 * then emitted in the target's spelling with names resolved through the catalog. Role statements
 * take the same path, but their errors are shortened before they reach the caller.
 */
#include "server/Adapter.h"

#include "server/adapter/Ast.h"
#include "server/adapter/Lexer.h"
#include "server/adapter/Parser.h"
#include "server/adapter/Emitter.h"
#include "server/adapter/PostgresSpelling.h"
#include "server/adapter/SqliteSpelling.h"
#include "server/adapter/Translator.h"

namespace korva::server {

namespace {

// SET ROLE ... IDENTIFIED BY carries a password: its errors never quote the statement.
bool SetsRole(const std::string& statement)
{
    std::string words;
    for (const char c : statement) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // Leading whitespace is dropped and each later run becomes one space, so "  set\n role
            // x" is read as "SET ROLE".
            if (!words.empty() && words.back() != ' ')
                words += ' ';
        } else {
            words += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        // Eight characters are the length of "SET ROLE", so the rest of a long statement is not
        // scanned.
        if (words.size() >= 8)
            break;
    }
    return words.rfind("SET ROLE", 0) == 0;
}

const adapter::Spelling& SpellingOf(Target target)
{
    static const adapter::SqliteSpelling sqlite;
    static const adapter::PostgresSpelling postgres;
    if (target == Target::Postgres)
        return postgres;
    // Every target other than Postgres gets the SQLite spelling.
    return sqlite;
}

} // namespace

Translation Translate(const std::string& statement, const Catalog& catalog, Target target, const BindTypes* bindTypes)
{
    auto translate = [&] {
        const std::vector<adapter::Token> tokens = adapter::Tokenize(statement);
        adapter::Ast ast;
        adapter::Parser parser(statement, tokens, ast);
        adapter::Statement* parsed = parser.ParseStatement();
        adapter::Emitter emitter(SpellingOf(target));
        return adapter::TranslateStatement(*parsed, statement, catalog, emitter, bindTypes);
    };
    if (!SetsRole(statement))
        return translate();
    try {
        return translate();
    } catch (const AdapterError& e) {
        const std::string text = e.what();
        // Keeps what precedes the first " (", so "bad token (near x)" becomes "bad token"; without
        // that mark, find returns npos and the whole message stays.
        throw AdapterError(text.substr(0, text.find(" (")));
    }
}

} // namespace korva::server
