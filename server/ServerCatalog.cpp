#include "server/ServerCatalog.h"

#include "server/Schema.h"
#include "server/Server.h"
#include "server/SqlStatement.h"

#include <sqlite3.h>

namespace korva::server {

namespace {

std::vector<std::string> TableNames(sqlite3* db, const std::string& schema)
{
    std::vector<std::string> names;
    // schema is one of our own fixed names, never outside input.
    SqlStatement st(db, "SELECT name FROM " + schema + ".sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
    while (st.Step())
        names.push_back(st.Text(0));
    return names;
}

std::vector<ColumnDef> Columns(sqlite3* db, const std::string& schema, const std::string& table)
{
    std::vector<ColumnDef> cols;
    SqlStatement st(db, "SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid");
    st.Bind(1, table).Bind(2, schema);
    while (st.Step())
        cols.push_back(ColumnDef{UpperAscii(st.Text(0)), ServerCatalog::TypeOfDeclared(st.Text(1))});
    return cols;
}

} // namespace

ValueType ServerCatalog::TypeOfDeclared(const std::string& declared)
{
    const std::string t = UpperAscii(declared);
    if (t.rfind("DATE", 0) == 0)
        return ValueType::Date;
    if (t.rfind("NUMBER", 0) == 0 || t.rfind("INTEGER", 0) == 0 || t.rfind("REAL", 0) == 0 || t.rfind("NUMERIC", 0) == 0)
        return ValueType::Number;
    if (t.rfind("VARCHAR", 0) == 0 || t.rfind("CHAR", 0) == 0 || t.rfind("TEXT", 0) == 0)
        return ValueType::Text;
    if (t.rfind("BLOB", 0) == 0)
        return ValueType::Blob;
    return ValueType::Unknown;
}

ServerCatalog::ServerCatalog(sqlite3* db)
{
    for (const auto& schema : searchOrder_) {
        for (const auto& name : TableNames(db, schema)) {
            // Users, rights and settings belong to the server's administration
            // (korva-server): no session statement can name them, so no user
            // reads a hash or gives itself a right.
            if (IsServerTable(schema, LowerAscii(name)))
                continue;
            TableDef def;
            def.schema = schema;
            def.name = LowerAscii(name);
            def.columns = Columns(db, schema, name);
            def.readOnly = schema == "korva" && def.name == "dual";
            tables_[schema + "." + def.name] = std::move(def);
        }
    }
    aliasSessionTables();
}

} // namespace korva::server
