#pragma once
// What every server's catalog shares: the tables by schema and name, looked up
// as the dialect resolves names (an unqualified name in temp first, then the
// schemas in attach order), and the stored routines. Each server fills the
// tables from its own storage.
#include "server/Adapter.h"

#include <map>
#include <string>
#include <vector>

namespace korva::server {

class TableCatalog : public Catalog {
public:
    const TableDef* FindTable(const std::string& schema, const std::string& name) const override;
    const RoutineDef* FindRoutine(const std::vector<std::string>& path) const override;

protected:
    TableCatalog();
    // Users, rights and settings belong to the server's administration: no
    // session statement can name them.
    static bool IsServerTable(const std::string& schema, const std::string& name);
    // The session-private tables belong to the korva schema by name but live
    // in each connection's temp schema: call once the tables are read.
    void aliasSessionTables();
    // A routine this server implements otherwise than the shared definitions
    // say (a database made later, with a faster function).
    void replaceRoutine(RoutineDef def);

    std::map<std::string, TableDef> tables_; // "schema.name", both lower case
    std::vector<std::string> searchOrder_;   // temp, then the schemas in attach order
    std::vector<RoutineDef> replaced_;
};

} // namespace korva::server
