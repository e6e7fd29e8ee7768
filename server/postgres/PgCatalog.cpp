#include "server/postgres/PgCatalog.h"

#include "platform/core/SysUtils.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgValues.h"
#include "server/routines/RoutineDefs.h"

#include <string>
#include <utility>

namespace korva::server::pg {

PgCatalog::PgCatalog(PGconn* conn, bool routinesInPlace)
{
    // information_schema lists only what the session's user may use; the
    // administration's tables are left out by name as on the embedded server.
    const Result r = Exec(conn, R"SQL(
SELECT CASE WHEN c.table_schema LIKE 'pg_temp%' THEN 'temp' ELSE c.table_schema END,
       c.table_name, c.column_name, c.data_type
  FROM information_schema.columns c
 WHERE (c.table_schema IN ('korva', 'korva_fin', 'korva_mat', 'korva_ven', 'korva_ger', 'korva_fis')
        AND NOT (c.table_schema = 'korva' AND c.table_name IN ('usuario', 'usuario_empresa', 'server_setting')))
    OR (c.table_schema = pg_my_temp_schema()::regnamespace::text AND c.table_name IN ('korva_session', 'clausula_in'))
 ORDER BY 1, 2, c.ordinal_position)SQL");
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const std::string schema = PQgetvalue(r.get(), i, 0);
        const std::string name = PQgetvalue(r.get(), i, 1);
        TableDef& def = tables_[schema + "." + name];
        def.schema = schema;
        def.name = name;
        def.readOnly = schema == "korva" && name == "dual";
        def.columns.push_back(ColumnDef{UpperCase(PQgetvalue(r.get(), i, 2)), TypeOfName(PQgetvalue(r.get(), i, 3))});
    }
    aliasSessionTables();

    // What the database offers beyond the routines' plain calls, asked in
    // one round trip; a database made before offers neither.
    //
    // The company right read once per statement, as an uncorrelated
    // sub-select the server runs before the rows: called per row, the right
    // would be a lookup of the rights table per row.
    //
    // The routines a statement calls per row, read in place as the caller
    // (korva_i_*, inlined by PostgreSQL into the statement's plan) instead of
    // called as the owner: a call's executor and search path cost most of its
    // time. As the caller the tables' policies apply, and PostgreSQL keeps a
    // lookup on its index under a policy only when the comparison is marked
    // leakproof; where it is not (a set-up without a superuser) the
    // statements call.
    struct InPlace {
        const char* called;
        const char* name;
        const char* args;
    };
    static const InPlace kInPlace[] = {
        {"korva_r_valor_atualizado", "korva_i_valor_atualizado", "numeric, timestamp"},
        {"korva_r_valor_aberto", "korva_i_valor_aberto", "numeric, timestamp"},
        {"korva_r_saldo_anterior", "korva_i_saldo_anterior", "numeric, timestamp"},
        {"korva_r_custo_medio", "korva_i_custo_medio", "numeric, timestamp, numeric"},
        {"korva_r_estoque_atual_almoxarifado", "korva_i_estoque_atual", "numeric, numeric, timestamp"},
    };
    std::string check = "SELECT to_regprocedure('korva_rt.korva_r_permissao_empresa_in(numeric, numeric[])') IS NOT NULL "
                        "AND to_regprocedure('korva_rt.korva_user_companies()') IS NOT NULL, "
                        "(SELECT bool_and(p.proleakproof) FROM pg_proc p WHERE p.oid IN ("
                        "'pg_catalog.numeric_eq(numeric, numeric)'::regprocedure, "
                        "'pg_catalog.numeric_le(numeric, numeric)'::regprocedure, "
                        "'pg_catalog.timestamp_le(timestamp, timestamp)'::regprocedure, "
                        "'pg_catalog.timestamp_lt(timestamp, timestamp)'::regprocedure))";
    for (const InPlace& f : kInPlace)
        check += std::string(" AND to_regprocedure('korva_rt.") + f.name + "(" + f.args + ")') IS NOT NULL";
    const Result offers = Exec(conn, check);

    // The stored routine called as `called`, given its own function instead.
    const auto replace = [this](const char* called, const auto& change) {
        for (const RoutineDef& r : StoredRoutineDefs()) {
            if (r.functionName == called) {
                RoutineDef def = r;
                change(def);
                replaceRoutine(std::move(def));
            }
        }
    };
    if (std::string(PQgetvalue(offers.get(), 0, 0)) == "t") {
        replace("korva_r_permissao_empresa", [](RoutineDef& def) {
            def.functionName = "korva_r_permissao_empresa_in";
            def.addedArgument = "(SELECT korva_rt.korva_user_companies())";
        });
    }
    if (!routinesInPlace || std::string(PQgetvalue(offers.get(), 0, 1)) != "t")
        return;
    for (const InPlace& f : kInPlace) {
        replace(f.called, [&](RoutineDef& def) {
            def.functionName = f.name;
            def.readInPlace = true;
        });
    }
    routinesInPlace_ = true;
}

} // namespace korva::server::pg
