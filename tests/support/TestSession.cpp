#include "tests/support/TestSession.h"

#include "platform/core/Exception.h"
#include "platform/db/TsvWriter.h"
#include "server/Session.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgSession.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>

namespace korva::test {

std::string RunOn(db::DriverSession& s, const std::string& sql, const db::ParamValues& params)
{
    auto cursor = s.Execute(sql, params);
    std::ostringstream out;
    db::WriteTsv(*cursor, out);
    return out.str();
}

std::string Tsv(db::DriverSession& s, const std::string& sql, const db::ParamValues& params)
{
    try {
        return RunOn(s, sql, params);
    } catch (const Exception& e) {
        return "ERROR: " + e.Message();
    }
}

std::string ValueOn(db::DriverSession& s, const std::string& sql, const db::ParamValues& params)
{
    auto cursor = s.Execute(sql, params);
    EXPECT_TRUE(cursor->Next()) << sql;
    const std::string v = db::TsvValue(cursor->Value(0));
    EXPECT_FALSE(cursor->Next()) << sql;
    return v;
}

void TestSession::Exec(const std::string& sql, const db::ParamValues& params)
{
    auto cursor = session->Execute(sql, params);
    while (cursor->Next()) {
    }
}

void TestSession::Rows(const std::string& table, const std::string& columns, std::initializer_list<std::vector<Variant>> rows)
{
    for (const auto& row : rows) {
        std::string values;
        db::ParamValues params;
        for (std::size_t i = 0; i < row.size(); ++i) {
            values += (i ? ", :P" : ":P") + std::to_string(i);
            params["P" + std::to_string(i)] = row[i];
        }
        Exec("insert into " + table + " (" + columns + ") values (" + values + ")", params);
    }
}

std::string TestSession::Scalar(const std::string& sql, const db::ParamValues& params)
{
    auto cursor = session->Execute(sql, params);
    if (!cursor->Next())
        return {};
    const Variant v = cursor->Value(0);
    if (v.IsNull())
        return {};
    if (v.Kind() == VarKind::Double) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v.AsDouble(), std::chars_format::general, 15).ptr);
    }
    return v.AsString();
}

server::Session* TestSession::Embedded() { return dynamic_cast<server::Session*>(session.get()); }

server::Session& TestSession::EmbeddedSession()
{
    server::Session* s = Embedded();
    if (!s)
        throw Exception("the test needs the embedded server");
    return *s;
}

void SetPgCallsBeforeRead(db::DriverSession& s, std::optional<long> calls)
{
    if (auto* pg = dynamic_cast<server::pg::PgSession*>(&s))
        server::pg::Exec(pg->Connection(), "SELECT set_config('korva.calls_before_read', $1, false)",
                         {calls ? std::to_string(*calls).c_str() : ""});
}

int PgGroupsRead(db::DriverSession& s)
{
    auto& pg = dynamic_cast<server::pg::PgSession&>(s);
    const server::pg::Result r = server::pg::Exec(pg.Connection(), "SELECT coalesce(nullif(current_setting('korva.passes_read', true), ''), '0')");
    return std::stoi(PQgetvalue(r.get(), 0, 0));
}

} // namespace korva::test
