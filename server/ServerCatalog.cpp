#include "server/ServerCatalog.h"

#include "server/Schema.h"
#include "server/Server.h"
#include "server/StoredRoutines.h"

#include <sqlite3.h>

namespace korva::server {

namespace {

std::vector<std::string> TableNames(sqlite3* db, const std::string& schema)
{
    std::vector<std::string> names;
    // schema is one of our own fixed names, never outside input.
    const std::string sql = "SELECT name FROM " + schema + ".sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return names;
}

std::vector<ColumnDef> Columns(sqlite3* db, const std::string& schema, const std::string& table)
{
    std::vector<ColumnDef> cols;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ColumnDef c;
            c.name = UpperAscii(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const unsigned char* t = sqlite3_column_text(st, 1);
            c.type = ServerCatalog::TypeOfDeclared(t ? reinterpret_cast<const char*>(t) : "");
            cols.push_back(std::move(c));
        }
    }
    sqlite3_finalize(st);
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
    searchOrder_.push_back("temp");
    for (const auto& s : SchemaNames())
        searchOrder_.push_back(s);
    for (const auto& schema : searchOrder_) {
        for (const auto& name : TableNames(db, schema)) {
            TableDef def;
            def.schema = schema;
            def.name = LowerAscii(name);
            def.columns = Columns(db, schema, name);
            tables_[schema + "." + def.name] = std::move(def);
        }
    }
    // The session-private tables belong to the korva schema by name but live
    // in each connection's temp schema.
    for (const char* priv : {"korva_session", "clausula_in"}) {
        auto it = tables_.find(std::string("temp.") + priv);
        if (it != tables_.end())
            tables_[std::string("korva.") + priv] = it->second;
    }
}

const TableDef* ServerCatalog::findTable(const std::string& schema, const std::string& name) const
{
    const std::string n = LowerAscii(name);
    if (!schema.empty()) {
        auto it = tables_.find(LowerAscii(schema) + "." + n);
        return it == tables_.end() ? nullptr : &it->second;
    }
    for (const auto& s : searchOrder_) {
        auto it = tables_.find(s + "." + n);
        if (it != tables_.end())
            return &it->second;
    }
    return nullptr;
}

const RoutineDef* ServerCatalog::findRoutine(const std::vector<std::string>& path) const
{
    std::vector<std::string> wanted;
    for (const auto& p : path)
        wanted.push_back(LowerAscii(p));
    for (const RoutineDef& r : StoredRoutineDefs()) {
        if (r.path == wanted)
            return &r;
    }
    return nullptr;
}

} // namespace korva::server
