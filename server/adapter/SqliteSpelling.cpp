#include "server/adapter/SqliteSpelling.h"

#include "server/adapter/Identifiers.h"
#include "server/adapter/RuntimeNames.h"

namespace korva::server::adapter {
namespace rt = korva::server::runtime;

namespace {

// Arithmetic goes through the runtime's decimal functions, a whole run of
// + and - (or of * and /) in one call whose first argument names the kind of
// value and each term's operator: korva_add('N+-+', a, b, c, d). A split
// chain's halves are joined by one more call, korva_add('N++', half, half).
const char* Function(const ChainRun& run) { return run.additive ? rt::kAdd : rt::kMul; }

void OpenCall(std::string& out, const ChainRun& run)
{
    out += Function(run);
    out += "('";
    // Only the value of the whole chain is a date; its parts are numbers.
    if (run.additive)
        out += run.outermost && run.date ? 'D' : 'N';
}

} // namespace

void SqliteSpelling::Bind(std::string& out, const std::string& name, std::size_t) const
{
    out += ':';
    AppendBindName(out, name);
}

void SqliteSpelling::Table(std::string& out, const TableDef& def) const
{
    AppendQuoted(out, def.schema);
    out += '.';
    AppendQuoted(out, def.name);
}

// The runtime's compensated sum in place of SQLite's plain one.
const char* SqliteSpelling::Sum() const { return rt::kSum; }

void SqliteSpelling::OpenRun(std::string& out, const ChainRun& run) const
{
    OpenCall(out, run);
    out += run.ops;
    out += '\'';
}

void SqliteSpelling::BeforeTerm(std::string& out, const ChainRun&, std::size_t, char) const { out += ", "; }

void SqliteSpelling::CloseRun(std::string& out, const ChainRun&) const { out += ')'; }

void SqliteSpelling::OpenSplit(std::string& out, const ChainRun& part) const
{
    // Each half keeps its own signs (or operators); the outer call joins them.
    OpenCall(out, part);
    out += part.additive ? "++', " : "**', ";
}

void SqliteSpelling::BetweenHalves(std::string& out, const ChainRun&) const { out += ", "; }

void SqliteSpelling::CloseSplit(std::string& out, const ChainRun&) const { out += ')'; }

} // namespace korva::server::adapter
