#pragma once
// korva_mat.estoque_atual_almoxarifado(codigo_material, codigo_almoxarifado, data):
// a material's quantity in a warehouse at a date, the sum of its movements up
// to the date; NULL when the material or the warehouse row does not exist, 0
// when there is no movement. A statement's calls answer through their own
// lookups, or, once they come in numbers, warehouse by warehouse
// (EstoqueAtualByWarehouse) where the database has the movements' warehouse
// index, or from one pass over every key (EstoqueAtualPass) where it does not.
struct sqlite3_context;
struct sqlite3_value;

namespace korva::server::routines {

class EstoqueAtual {
public:
    static void Body(sqlite3_context* ctx, int argc, sqlite3_value** argv);
};

} // namespace korva::server::routines
