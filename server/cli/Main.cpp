// korva-server: creates and inspects the suite's databases: embedded server
// folders, or PostgreSQL databases named by a postgresql:// URI or a libpq
// connection string.
#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "platform/core/PasswordSource.h"
#include "platform/core/ShownLocation.h"
#include "platform/core/SysUtils.h"
#include "platform/db/TsvWriter.h"
#include "server/DemoCredentials.h"
#include "server/Server.h"
#include "server/Session.h"
#include "server/admin/DemoData.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgCredentials.h"
#include "server/postgres/PgSession.h"
#include "server/routines/StoredRoutines.h"

#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace korva::server;

// Exit code 2 stands for a wrong command line, as opposed to 1, which main returns for errors
// thrown while a command runs.
int Usage()
{
    std::cerr << "uso:\n"
                 "  korva-server init PASTA [--scale N] [--seed S] [--force]\n"
                 "  (em vez de PASTA, um banco PostgreSQL: postgresql://usuario@servidor/banco ou\n"
                 "   'host=... dbname=...'; a senha vem do arquivo de senhas do PostgreSQL, PGPASSFILE)\n"
                 "  korva-server sql PASTA [--user U [--password P | --password-file ARQ]] COMANDO...\n"
                 "      (sem --password, a senha vem da variável KORVA_PASSWORD)\n"
                 "  korva-server set PASTA clock-offset|fault VALOR\n"
                 "  korva-server set PASTA role-password SENHA\n"
                 "  korva-server user PASTA NOME SENHA [EMPRESA...]\n"
                 "      (SENHA: --password-file ARQ, ou - para ler a primeira linha da entrada;\n"
                 "       a senha escrita na própria linha de comando fica visível na lista de processos)\n";
    return 2;
}

// Turns an argument into a number or throws with its label, so that main prints which argument was
// refused and exits with 1.
double NumberArg(const std::string& s, const char* what)
{
    const auto v = korva::ParsePlainNumber(s);
    if (!v)
        throw std::invalid_argument(std::string(what) + ": \"" + s + "\" não é um número");
    return *v;
}

// Parsed as an integer because a double would lose digits above 2^53. The whole text must be used
// up: "12x" stops at the x and is refused, as are an empty text, a minus sign and a value beyond
// 64 bits.
std::uint64_t SeedArg(const std::string& s)
{
    std::uint64_t seed = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), seed);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw std::invalid_argument("--seed: \"" + s + "\" não é uma semente (um número inteiro de 0 a 18446744073709551615)");
    return seed;
}

// A new password as given to set and user: "--password-file FILE" (two
// arguments) or "-" for the first line of standard input keep it out of the
// process list, where every account on the machine could read it; any other
// text is the password itself. Moves `i` past what it took.
std::string NewPasswordArg(const std::vector<std::string>& args, std::size_t& i)
{
    // The caller must have checked that args[i] exists; Set and User do so by asking for at least
    // three arguments.
    if (args[i] == "--password-file") {
        if (i + 1 >= args.size())
            throw std::invalid_argument("--password-file: informe o arquivo da senha");
        // Moved first, so the file name is then one behind: from i = 2 it becomes 4 and args[3] is
        // read.
        i += 2;
        return korva::ReadPasswordFile(args[i - 1]);
    }
    if (args[i] == "-") {
        ++i;
        return korva::ReadPasswordLine(std::cin, "a entrada");
    }
    return args[i++];
}

// Creates a database and prints its credentials. The kind of location in args[0] chooses between
// PostgreSQL and an embedded folder; the options are parsed and checked before either is touched.
int Init(const std::vector<std::string>& args)
{
    if (args.empty())
        return Usage();
    DemoOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option that lacks its value fails this test and ends in Usage, instead of reading
        // past the arguments.
        if (args[i] == "--scale" && i + 1 < args.size())
            options.scale = NumberArg(args[++i], "--scale");
        else if (args[i] == "--seed" && i + 1 < args.size())
            options.seed = SeedArg(args[++i]);
        else if (args[i] == "--force")
            options.force = true;
        else
            return Usage();
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Zero
    // is allowed: Scaled still gives at least one row for each count.
    if (!(options.scale >= 0 && options.scale <= 10000))
        throw std::invalid_argument("--scale: informe um número de 0 a 10000");
    const auto start = std::chrono::steady_clock::now();
    if (pg::IsPostgresLocation(args[0])) {
        const pg::PgInitResult r = pg::InitPostgresDatabase(args[0], options);
        // A demo login kept from another database keeps its password, which
        // this init never knew: the file then keeps the user lines it has.
        const std::string credentials = r.demoKept ? pg::WriteDemoCredentials(args[0], "", "", r.rolePassword)
                                                   : pg::WriteDemoCredentials(args[0], r.demoUser, r.demoPassword, r.rolePassword);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The role's password is shown once, like the demo user's: no file on
        // the server's side holds it.
        std::cout << "banco PostgreSQL criado (escala " << options.scale << ", semente " << options.seed << ", " << secs << " s)\n"
                  << "usuário de demonstração: " << r.demoUser << "\n";
        // For a kept login r.demoPassword is empty, so the text says which password still applies
        // instead of printing a blank one.
        if (r.demoKept)
            std::cout << "senha de demonstração: a do login " << r.demoUser
                      << " já existente, de outro banco deste servidor, mantida (korva-server user a troca)\n";
        else
            std::cout << "senha de demonstração: " << r.demoPassword << "\n"
                      << "arquivo das credenciais de demonstração: " << credentials << "\n";
        std::cout << "senha do papel para o módulo (KORVA_ROLE_PASSWORD): " << r.rolePassword << "\n";
        return 0;
    }
    // For a folder, InitDemoDatabase returns the paths of the credential files, so the role
    // password is shown here by its file and not by its value.
    const DemoResult r = InitDemoDatabase(args[0], options);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "banco criado em " << args[0] << " (escala " << options.scale << ", semente " << options.seed << ", "
              << secs << " s)\n"
              << "usuário de demonstração: " << r.demoUser << "\n"
              << "senha de demonstração: " << r.demoPassword << "\n"
              << "arquivo das credenciais de demonstração: " << r.credentialsPath << "\n"
              << "arquivo da senha do papel para o módulo: " << r.moduleConfPath << "\n";
    return 0;
}

// Runs the statements in the order given and writes each result as tab-separated text. An error
// throws out of the loop, so later statements are not run.
int Sql(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Usage();
    std::string user, password;
    std::vector<std::string> statements;
    // Options may stand before, between or after the statements, as whatever is not taken as an
    // option is collected as SQL.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--user" && i + 1 < args.size())
            user = args[++i];
        else if (args[i] == "--password" && i + 1 < args.size())
            password = args[++i];
        else if (args[i] == "--password-file" && i + 1 < args.size())
            password = korva::ReadPasswordFile(args[++i]);
        else
            statements.push_back(args[i]);
    }
    // The environment is asked only for a named user without a password; if it has none either,
    // the login is tried with an empty one.
    if (!user.empty() && password.empty())
        password = korva::PasswordFromEnvironment().value_or("");
    if (pg::IsPostgresLocation(args[0])) {
        // Without --user, the location's own user and libpq's password file.
        auto session = pg::PgSession::Login(args[0], user, password);
        for (const std::string& sql : statements) {
            auto cursor = session->Execute(sql, {});
            korva::db::WriteTsv(*cursor, std::cout);
        }
        std::cout.flush();
        return 0;
    }
    // Without --user, a folder's stored demo credentials fill both user and password; if they
    // cannot be read, the error takes the form of a refused login.
    if (user.empty() && !ReadDemoCredentials(args[0], user, password))
        throw korva::EDatabaseError("ORA-01017: invalid username/password; logon denied (a pasta " + args[0] +
                                    " não guarda as credenciais de demonstração; informe --user e --password)");
    auto session = Session::Login(args[0], user, password);
    for (const std::string& sql : statements) {
        auto cursor = session->Execute(sql, {});
        korva::db::WriteTsv(*cursor, std::cout);
    }
    std::cout.flush();
    return 0;
}

// Applies one setting to a PostgreSQL database, with the value checked before the server is
// called. An unknown key returns the usage code.
int SetPostgres(const std::string& location, const std::string& key, const std::string& value)
{
    if (key == "role-password") {
        if (value.empty())
            throw std::invalid_argument("a senha do papel não pode ser vazia");
        // The server comes first: if it refuses the change, the exception leaves the local file
        // with the old password. The file is rewritten only if it already holds a role password
        // for this location, and the empty user and password keep its user lines.
        pg::SetPostgresRolePassword(location, value);
        // This desktop's demo file follows, as a folder's module.conf does.
        if (!pg::ReadDemoRolePassword(location).empty())
            pg::WriteDemoCredentials(location, "", "", value);
    } else if (key == "clock-offset") {
        const double seconds = NumberArg(value, "clock-offset");
        // The limit is 100 × 366 × 86400 = 3,162,240,000 seconds, in either direction.
        if (std::fabs(seconds) > 100.0 * 366 * 86400)
            throw std::invalid_argument("clock-offset: informe segundos dentro de um século");
        pg::SetPostgresSetting(location, setting::kClockOffset, korva::NumberToText(seconds, '.'));
    } else if (key == "fault") {
        std::string routine, text;
        if (!value.empty()) {
            // The first bar divides the value, so the text may contain more of them: "a.b|x|y"
            // gives routine "a.b" and text "x|y". An empty part on either side is refused.
            const std::size_t bar = value.find('|');
            if (bar == std::string::npos || bar == 0 || bar + 1 == value.size())
                throw std::invalid_argument("fault: informe rotina|texto do erro, ou vazio para limpar");
            // Lower-cased because the comparison below is exact; capitals typed by the user still
            // match a routine defined in lower case.
            routine = korva::LowerCase(value.substr(0, bar));
            text = value.substr(bar + 1);
            // On PostgreSQL a fault names a stored routine; a fault of every
            // statement or of a table is the embedded server's alone.
            bool known = false;
            for (const RoutineDef& r : StoredRoutineDefs()) {
                // Joins the path with dots, with none before the first part: {"a", "b", "c"}
                // becomes "a.b.c".
                std::string dotted;
                for (const std::string& part : r.path)
                    dotted += (dotted.empty() ? "" : ".") + part;
                known = known || dotted == routine;
            }
            if (!known)
                throw std::invalid_argument("fault: no PostgreSQL, informe uma rotina armazenada (esquema.pacote.rotina ou esquema.rotina)");
        }
        // For an empty value both texts are still empty here, and storing them is what clears the
        // fault.
        pg::SetPostgresSetting(location, setting::kFaultRoutine, routine);
        pg::SetPostgresSetting(location, setting::kFaultText, text);
    } else {
        return Usage();
    }
    return 0;
}

// Reads the key and its value, then hands PostgreSQL locations to SetPostgres and handles embedded
// folders itself.
int Set(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return Usage();
    const std::string& key = args[1];
    std::size_t next = 2;
    // Only a password may take two arguments, so next tells how many were used. With
    // "role-password --password-file F" it ends at 4; for the other keys at 3.
    const std::string value = key == "role-password" ? NewPasswordArg(args, next) : args[next++];
    // Anything left over is refused, so a value with unquoted spaces is not silently cut to its
    // first word.
    if (next != args.size())
        return Usage();
    if (pg::IsPostgresLocation(args[0]))
        return SetPostgres(args[0], key, value);
    auto server = Server::Open(args[0]);
    if (key == "role-password") {
        if (value.empty())
            throw std::invalid_argument("a senha do papel não pode ser vazia");
        server->SetRolePassword(value);
    } else if (key == "clock-offset") {
        server->SetClockOffset(NumberArg(value, "clock-offset"));
    } else if (key == "fault") {
        if (value.empty()) {
            server->ClearFault();
        } else {
            // Looser than on PostgreSQL: the routine may be *, the text after the bar may be
            // empty, and the name is passed on as typed without a look at the stored routines.
            const std::size_t bar = value.find('|');
            if (bar == std::string::npos || bar == 0)
                throw std::invalid_argument("fault: informe rotina|texto do erro, *|texto do erro, ou vazio para limpar");
            server->SetFault(value.substr(0, bar), value.substr(bar + 1));
        }
    } else {
        return Usage();
    }
    return 0;
}

// Takes the password first, since it may span one or two arguments, and reads the rest as company
// numbers. "user DIR ana --password-file F 1 2" gives the companies 1 and 2; with none named, the
// list passed on is empty.
int User(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return Usage();
    std::size_t next = 2;
    const std::string password = NewPasswordArg(args, next);
    std::vector<double> companies;
    for (std::size_t i = next; i < args.size(); ++i)
        companies.push_back(NumberArg(args[i], "COMPANY"));
    // All arguments are parsed by now, so a bad company number stops the command before the
    // database is opened.
    if (pg::IsPostgresLocation(args[0]))
        pg::SetPostgresUser(args[0], args[1], password, companies);
    else
        Server::Open(args[0])->SetUser(args[1], password, companies);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    // Leaves out the program and command names, so args[0] is the location in every command. It is
    // built outside the try block because both handlers need it to remove the password from their
    // messages, and it is empty when only a command was given.
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "init")
            return Init(args);
        if (command == "sql")
            return Sql(args);
        if (command == "set")
            return Set(args);
        if (command == "user")
            return User(args);
        return Usage();
    } catch (const korva::Exception& e) {
        // The location may be a URI with its password: never echoed as given.
        std::cerr << korva::WithoutPassword(e.Message(), args.empty() ? std::string() : args[0]) << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Argument errors thrown in this program arrive here and get the program's name in front;
        // korva::Exception is caught above and printed with its own message alone.
        std::cerr << "korva-server: " << korva::WithoutPassword(e.what(), args.empty() ? std::string() : args[0]) << "\n";
        return 1;
    }
}
