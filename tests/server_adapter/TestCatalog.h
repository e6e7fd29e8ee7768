#pragma once
// A catalog of the server's tables and stored routines for the adapter tests,
// built in memory: the session-private tables answer with schema "temp", the
// others with their own schema.
#include "server/Adapter.h"

#include <string>
#include <vector>

namespace korva::test {

class TestCatalog final : public server::Catalog {
public:
    TestCatalog();

    const server::TableDef* FindTable(const std::string& schema, const std::string& name) const override;
    const server::RoutineDef* FindRoutine(const std::vector<std::string>& path) const override;

    struct Entry {
        std::string writtenSchema; // the schema the dialect names it by
        server::TableDef def;
    };
    const std::vector<Entry>& tables() const { return tables_; }
    const std::vector<server::RoutineDef>& routines() const { return routines_; }

private:
    std::vector<Entry> tables_;
    std::vector<server::RoutineDef> routines_;
};

} // namespace korva::test
