/*
 * Resolves the whole statement once, a block's steps included, before any text is written, because
 * the emitter reads what resolution left in the tree. A plain statement becomes one Translation; a
 * block becomes a container whose steps go through the same helper in order, sharing one emitter.
 */
#include "server/adapter/Translator.h"

#include "server/adapter/Resolver.h"

#include <algorithm>

namespace korva::server::adapter {

namespace {

Translation Step(const Statement& s, Emitter& emitter)
{
    Translation t;
    switch (s.kind) {
    case StmtKind::Query:
        t.kind = Translation::Kind::Query;
        t.columns = s.query->columns;
        break;
    case StmtKind::Insert:
    case StmtKind::Update:
    case StmtKind::Delete:
        t.kind = Translation::Kind::Dml;
        break;
    case StmtKind::Call:
        t.kind = Translation::Kind::Call;
        break;
    // Returns before the emitter is reached: the role and its password travel as fields of the
    // Translation, not as SQL text.
    case StmtKind::SetRole:
        t.kind = Translation::Kind::SetRole;
        t.role = s.role;
        t.rolePassword = s.password;
        return t;
    case StmtKind::Commit:
        t.kind = Translation::Kind::Commit;
        t.sql = "COMMIT";
        return t;
    case StmtKind::Rollback:
        t.kind = Translation::Kind::Rollback;
        t.sql = "ROLLBACK";
        return t;
    case StmtKind::Block:
    case StmtKind::Null:
        return t;
    }
    t.sql = emitter.Emit(s, t.params);
    return t;
}

} // namespace

Translation TranslateStatement(Statement& statement, std::string_view source, const Catalog& catalog, Emitter& emitter,
                               const BindTypes* bindTypes)
{
    Resolver(source, catalog, bindTypes).Resolve(statement);
    if (statement.kind != StmtKind::Block)
        return Step(statement, emitter);
    Translation block;
    block.kind = Translation::Kind::Block;
    for (const Statement* step : statement.steps) {
        if (step->kind == StmtKind::Null)
            continue;
        Translation t = Step(*step, emitter);
        // The block lists each bind name once, in order of first use, while each step keeps its
        // own list: steps binding a, b and then b, c give the block a, b, c.
        for (const std::string& p : t.params)
            if (std::find(block.params.begin(), block.params.end(), p) == block.params.end())
                block.params.push_back(p);
        block.steps.push_back(std::move(t));
    }
    return block;
}

} // namespace korva::server::adapter
