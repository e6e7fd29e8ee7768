/*
 * Maps a server location to one credentials file per database and reads or writes the demo login
 * and role password there. Writer and readers all go through DemoCredentialsPath, so they meet at
 * the same file only while the location and libpq's defaults resolve alike. The two readers turn
 * an EDatabaseError into "nothing found"; the writer lets it through.
 */
#include "server/postgres/PgCredentials.h"

#include "platform/core/Exception.h"
#include "server/DemoCredentials.h"
#include "server/PrivateFile.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace korva::server::pg {

namespace {

// Empty values are dropped, so a blank option in the location cannot displace a default in the
// later merge. A null list gives an empty map.
std::map<std::string, std::string> Options(PQconninfoOption* options)
{
    std::map<std::string, std::string> out;
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        if (o->val && *o->val)
            out[o->keyword] = o->val;
    return out;
}

// A part of a file name: nothing that leaves the folder or hides the file.
std::string FileNamePart(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // A leading dot or dash is escaped, so ".." becomes "%2E." and "/tmp" becomes "%2Ftmp".
        // The underscore is escaped too, which keeps it unambiguous as the separator between host,
        // port and database.
        if (std::isalnum(u) || ((c == '.' || c == '-') && !out.empty())) {
            out += c;
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            out += buf;
        }
    }
    return out;
}

fs::path ConfigFolder()
{
    // A relative XDG_CONFIG_HOME is ignored, as the file's place would then change with the
    // working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return fs::path(xdg);
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config";
}

} // namespace

std::string DemoCredentialsPath(const std::string& location)
{
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(PQconninfoParse(location.c_str(), &error), PQconninfoFree);
    if (!parsed) {
        // Copied before the free, since the exception text still needs it.
        const std::string why = error ? error : "";
        PQfreemem(error);
        throw EDatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified (" + why + ")");
    }
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> defaults(PQconndefaults(), PQconninfoFree);
    std::map<std::string, std::string> values = Options(defaults.get());
    // The location is merged last so that its settings win over the defaults, which include
    // libpq's environment variables such as PGPORT.
    for (const auto& [key, value] : Options(parsed.get()))
        values[key] = value;
    std::string host = values.count("host") ? values["host"] : values.count("hostaddr") ? values["hostaddr"] : "local";
    const std::string port = values.count("port") ? values["port"] : "5432";
    std::string user = values.count("user") ? values["user"] : "";
    if (user.empty())
        if (const char* u = std::getenv("USER"))
            user = u;
    // Without a database name libpq connects to one named after the user. With no other defaults
    // set, "host=/tmp dbname=korva" ends as %2Ftmp_5432_korva.conf.
    const std::string dbname = values.count("dbname") ? values["dbname"] : user;
    return (ConfigFolder() / "korva" / "demo-credentials" /
            (FileNamePart(host) + "_" + FileNamePart(port) + "_" + FileNamePart(dbname) + ".conf"))
        .string();
}

std::string WriteDemoCredentials(const std::string& location, const std::string& user, const std::string& password,
                                 const std::string& rolePassword)
{
    const fs::path path = DemoCredentialsPath(location);
    // Each folder made here is its owner's alone; folders that exist keep their rights.
    fs::path made;
    for (const fs::path& part : path.parent_path()) {
        made /= part;
        std::error_code ec;
        // True only for a folder created by this call, so existing ones skip the permissions step.
        // Both calls report through ec, so a failure of either throws below.
        if (fs::create_directory(made, ec))
            fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec)
            throw EDatabaseError("ORA-00600: internal error: cannot create folder " + made.string() + ": " + ec.message());
    }
    std::string lines;
    if (!user.empty()) {
        lines = "KORVA_DEMO_USER=" + user + "\nKORVA_DEMO_PASSWORD=" + password + "\n";
    } else {
        // The old login is read before the file is written anew; without one, only the role
        // password line is written.
        std::string keptUser, keptPassword;
        if (ReadDemoCredentialsFile(path.string(), keptUser, keptPassword))
            lines = "KORVA_DEMO_USER=" + keptUser + "\nKORVA_DEMO_PASSWORD=" + keptPassword + "\n";
    }
    WritePrivateFile(path.string(), lines + "KORVA_ROLE_PASSWORD=" + rolePassword + "\n");
    return path.string();
}

bool ReadDemoCredentials(const std::string& location, std::string& user, std::string& password)
{
    try {
        return ReadDemoCredentialsFile(DemoCredentialsPath(location), user, password);
    } catch (const EDatabaseError&) {
        return false; // a location libpq cannot read: the log-in says why
    }
}

std::string ReadDemoRolePassword(const std::string& location)
{
    try {
        return ReadRolePasswordFile(DemoCredentialsPath(location));
    } catch (const EDatabaseError&) {
        return {};
    }
}

} // namespace korva::server::pg
