#pragma once
// korva_mat.custo_medio(codigo_material, data, codigo_empresa): a material's
// average cost at a company on a date, from its latest row up to the date
// (of two rows of that day, the greater cost; a row without a cost comes
// last). A statement's calls answer through their own lookup, or, once they
// come in numbers, company by company (CustoMedioByCompany) where the
// database has the costs' company index, or from one pass over every key
// (CustoMedioPass) where it does not.
struct sqlite3_context;
struct sqlite3_value;

namespace korva::server::routines {

class CustoMedio {
public:
    static void Body(sqlite3_context* ctx, int argc, sqlite3_value** argv);
};

} // namespace korva::server::routines
