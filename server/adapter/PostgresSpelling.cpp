#include "server/adapter/PostgresSpelling.h"

#include "server/adapter/Identifiers.h"

namespace korva::server::adapter {

void PostgresSpelling::Bind(std::string& out, const std::string&, std::size_t index) const
{
    out += '$';
    out += std::to_string(index + 1);
}

void PostgresSpelling::Table(std::string& out, const TableDef& def) const
{
    // The session-private tables are each connection's temporary tables.
    AppendQuoted(out, def.schema == "temp" ? std::string("pg_temp") : def.schema);
    out += '.';
    AppendQuoted(out, def.name);
}

// A run is written with PostgreSQL's operators, its first value widened to
// numeric: integer literals would make PostgreSQL divide (and overflow) as
// integers. A run after the chain's first starts from the operation's
// identity, so each term keeps its own operator: (CAST(0 AS numeric) - b + c),
// (CAST(1 AS numeric) / b * c).
void PostgresSpelling::OpenRun(std::string& out, const ChainRun& run) const
{
    out += "(CAST(";
    if (!run.first) {
        out += run.additive ? '0' : '1';
        out += " AS numeric)";
    }
}

void PostgresSpelling::BeforeTerm(std::string& out, const ChainRun& run, std::size_t k, char op) const
{
    if (run.first && k == 0)
        return;
    out += ' ';
    out += op;
    out += ' ';
}

void PostgresSpelling::AfterTerm(std::string& out, const ChainRun& run, std::size_t k) const
{
    if (run.first && k == 0)
        out += " AS numeric)";
}

void PostgresSpelling::CloseRun(std::string& out, const ChainRun&) const { out += ')'; }

void PostgresSpelling::OpenSplit(std::string& out, const ChainRun&) const { out += '('; }

void PostgresSpelling::BetweenHalves(std::string& out, const ChainRun& part) const
{
    out += part.additive ? " + " : " * ";
}

void PostgresSpelling::CloseSplit(std::string& out, const ChainRun&) const { out += ')'; }

} // namespace korva::server::adapter
