#pragma once
// korva_fin.pkg_titulo_receber.valor_atualizado(sequencial_titulo_receber, data):
// a receivable's open amount at a date, with the month's interest per whole
// day after its due date. A statement's calls answer through the title's
// lookups, or from one pass over every receivable and its receipts
// (ValorAtualizadoPass) once they come in numbers at one date.
struct sqlite3_context;
struct sqlite3_value;

namespace korva::server::routines {

class ValorAtualizado {
public:
    static void Body(sqlite3_context* ctx, int argc, sqlite3_value** argv);
};

} // namespace korva::server::routines
