/*
 * Resolves table and routine names, ignoring ASCII case, for the servers that fill the catalog.
 * Tables are keyed by "schema.name"; a name without a schema is tried in each schema of the search
 * order, and the first hit wins. Lookups that match nothing return null.
 */
#include "server/TableCatalog.h"

#include "server/AsciiCase.h"
#include "server/SchemaNames.h"
#include "server/routines/RoutineDefs.h"

namespace korva::server {

TableCatalog::TableCatalog()
{
    searchOrder_.push_back("temp");
    for (const auto& s : SchemaNames())
        searchOrder_.push_back(s);
}

bool TableCatalog::IsServerTable(const std::string& schema, const std::string& name)
{
    return schema == "korva" && (name == "usuario" || name == "usuario_empresa" || name == "server_setting");
}

void TableCatalog::aliasSessionTables()
{
    for (const char* priv : {"korva_session", "clausula_in"}) {
        // This stores a copy, so later changes to the temp entry do not reach the korva one; a
        // table that was not read gets no alias.
        auto it = tables_.find(std::string("temp.") + priv);
        if (it != tables_.end())
            tables_[std::string("korva.") + priv] = it->second;
    }
}

const TableDef* TableCatalog::FindTable(const std::string& schema, const std::string& name) const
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

const RoutineDef* TableCatalog::FindRoutine(const std::vector<std::string>& path) const
{
    std::vector<std::string> wanted;
    for (const auto& p : path)
        wanted.push_back(LowerAscii(p));
    // Replacements are searched first so that they hide a shared definition with the same path.
    // Their own paths must already be lower case, since only the requested path is folded.
    for (const RoutineDef& r : replaced_) {
        if (r.path == wanted)
            return &r;
    }
    for (const RoutineDef& r : StoredRoutineDefs()) {
        if (r.path == wanted)
            return &r;
    }
    return nullptr;
}

void TableCatalog::replaceRoutine(RoutineDef def)
{
    // Growing the vector can invalidate pointers FindRoutine returned earlier.
    replaced_.push_back(std::move(def));
}

} // namespace korva::server
