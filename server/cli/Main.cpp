// korva-server: creates and inspects embedded server databases.
#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "server/DemoData.h"
#include "server/Server.h"
#include "server/Session.h"
#include "server/cli/TsvWriter.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace korva::server;

int Usage()
{
    std::cerr << "usage:\n"
                 "  korva-server init DIR [--scale N] [--seed S] [--force]\n"
                 "  korva-server sql DIR [--user U --password P] STATEMENT...\n"
                 "  korva-server set DIR role-password|clock-offset|fault VALUE\n"
                 "  korva-server user DIR NAME PASSWORD [COMPANY...]\n";
    return 2;
}

double NumberArg(const std::string& s, const char* what)
{
    const auto v = korva::ParsePlainNumber(s);
    if (!v)
        throw std::invalid_argument(std::string("not a number for ") + what + ": " + s);
    return *v;
}

int Init(const std::vector<std::string>& args)
{
    if (args.empty())
        return Usage();
    DemoOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--scale" && i + 1 < args.size())
            options.scale = NumberArg(args[++i], "--scale");
        else if (args[i] == "--seed" && i + 1 < args.size())
            options.seed = static_cast<std::uint64_t>(NumberArg(args[++i], "--seed"));
        else if (args[i] == "--force")
            options.force = true;
        else
            return Usage();
    }
    if (options.scale < 0)
        throw std::invalid_argument("--scale must not be negative");
    const auto start = std::chrono::steady_clock::now();
    const DemoResult r = InitDemoDatabase(args[0], options);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "database created in " << args[0] << " (scale " << options.scale << ", seed " << options.seed << ", "
              << secs << " s)\n"
              << "demo user: " << r.demoUser << "\n"
              << "demo password: " << r.demoPassword << "\n"
              << "demo credentials file: " << r.credentialsPath << "\n"
              << "role password settings file: " << r.moduleConfPath << "\n";
    return 0;
}

int Sql(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Usage();
    std::string user, password;
    std::vector<std::string> statements;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--user" && i + 1 < args.size())
            user = args[++i];
        else if (args[i] == "--password" && i + 1 < args.size())
            password = args[++i];
        else
            statements.push_back(args[i]);
    }
    if (user.empty() && !ReadDemoCredentials(args[0], user, password))
        throw korva::EDatabaseError("ORA-01017: invalid username/password; logon denied (no demo credentials in " + args[0] + ")");
    auto session = Session::Login(args[0], user, password);
    for (const std::string& sql : statements) {
        auto cursor = session->execute(sql, {});
        cli::WriteTsv(*cursor, std::cout);
    }
    std::cout.flush();
    return 0;
}

int Set(const std::vector<std::string>& args)
{
    if (args.size() != 3)
        return Usage();
    auto server = Server::Open(args[0]);
    const std::string& key = args[1];
    const std::string& value = args[2];
    if (key == "role-password") {
        if (value.empty())
            throw std::invalid_argument("the role password must not be empty");
        server->setRolePassword(value);
    } else if (key == "clock-offset") {
        server->setClockOffset(NumberArg(value, "clock-offset"));
    } else if (key == "fault") {
        if (value.empty()) {
            server->clearFault();
        } else {
            const std::size_t bar = value.find('|');
            if (bar == std::string::npos || bar == 0)
                throw std::invalid_argument("fault value: routine|error text, or *|error text, or empty to clear");
            server->setFault(value.substr(0, bar), value.substr(bar + 1));
        }
    } else {
        return Usage();
    }
    return 0;
}

int User(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return Usage();
    std::vector<double> companies;
    for (std::size_t i = 3; i < args.size(); ++i)
        companies.push_back(NumberArg(args[i], "COMPANY"));
    Server::Open(args[0])->setUser(args[1], args[2], companies);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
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
        std::cerr << e.Message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "korva-server: " << e.what() << "\n";
        return 1;
    }
}
