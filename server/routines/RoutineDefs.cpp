/*
 * Holds the one table that ties the name a stored routine has in SQL to the function that
 * implements it and to the arguments it accepts. StoredRoutines.cpp walks the rows and finds each
 * body by the function name, so a new row needs an entry in Bodies() with the same spelling, or
 * registration throws.
 */
#include "server/routines/RoutineDefs.h"

namespace korva::server {

const std::vector<RoutineDef>& StoredRoutineDefs()
{
    using V = ValueType;
    // Built at the first call and constant from then on; Entries() in StoredRoutines.cpp keeps
    // pointers to these elements. The two numbers are the least and most arguments:
    // simula_erro_ctb has 0 and 1, so its body must look at argc.
    static const std::vector<RoutineDef> defs{
        {{"korva", "permissao_empresa"}, "korva_r_permissao_empresa", 1, 1, false, V::Number, {}, false},
        {{"korva", "pkg_korva", "set_empresa"}, "korva_r_set_empresa", 1, 1, true, V::Unknown, {}, false},
        {{"korva", "pkg_korva", "get_empresa"}, "korva_r_get_empresa", 0, 0, false, V::Number, {}, false},
        {{"korva", "set_nls_parameters"}, "korva_r_set_nls_parameters", 0, 0, true, V::Unknown, {}, false},
        {{"korva", "pkg_erro", "mensagem_erro"}, "korva_r_mensagem_erro", 1, 1, false, V::Text, {}, false},
        {{"korva_fin", "pkg_titulo_receber", "valor_atualizado"}, "korva_r_valor_atualizado", 2, 2, false, V::Number, {}, false},
        {{"korva_fin", "pkg_titulo_pagar", "valor_aberto"}, "korva_r_valor_aberto", 2, 2, false, V::Number, {}, false},
        {{"korva_fin", "saldo_anterior"}, "korva_r_saldo_anterior", 2, 2, false, V::Number, {}, false},
        {{"korva_mat", "custo_medio"}, "korva_r_custo_medio", 3, 3, false, V::Number, {}, false},
        {{"korva_mat", "estoque_atual_almoxarifado"}, "korva_r_estoque_atual_almoxarifado", 3, 3, false, V::Number, {}, false},
        {{"korva_fis", "pkg_inconsistencia_contabil", "grava_inconsistencia"}, "korva_r_grava_inconsistencia", 0, 0, true, V::Unknown, {}, false},
        {{"korva_fis", "pkg_inconsistencia_contabil", "zera_inconsistencia"}, "korva_r_zera_inconsistencia", 0, 0, true, V::Unknown, {}, false},
        {{"korva_fis", "pkg_inconsistencia_contabil", "adiciona_inconsistencia"}, "korva_r_adiciona_inconsistencia", 6, 6, true, V::Unknown, {}, false},
        {{"korva_fis", "pkg_inconsistencia_contabil", "simula_erro_ctb"}, "korva_r_simula_erro_ctb", 0, 1, true, V::Unknown, {}, false},
    };
    return defs;
}

} // namespace korva::server
