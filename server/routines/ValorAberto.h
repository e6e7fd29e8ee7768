#pragma once
// korva_fin.pkg_titulo_pagar.valor_aberto(sequencial_titulo_pagar, data): a
// payable's amount less what was paid up to a date. A statement's calls
// answer through the title's lookups, or from one pass over every payable
// and its payments (ValorAbertoPass) once they come in numbers at one date.
struct sqlite3_context;
struct sqlite3_value;

namespace korva::server::routines {

class ValorAberto {
public:
    static void Body(sqlite3_context* ctx, int argc, sqlite3_value** argv);
};

} // namespace korva::server::routines
