#include "server/Adapter.h"

#include "server/adapter/Ast.h"
#include "server/adapter/Lexer.h"
#include "server/adapter/Parser.h"
#include "server/adapter/SqliteEmitter.h"
#include "server/adapter/Translator.h"

namespace korva::server {

Translation Translate(const std::string& statement, const Catalog& catalog)
{
    const std::vector<adapter::Token> tokens = adapter::Tokenize(statement);
    adapter::Ast ast;
    adapter::Parser parser(statement, tokens, ast);
    adapter::Statement* parsed = parser.ParseStatement();
    adapter::SqliteEmitter emitter;
    return adapter::TranslateStatement(*parsed, statement, catalog, emitter);
}

} // namespace korva::server
