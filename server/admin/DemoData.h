#pragma once
// The demo and benchmark database: a deterministic generator (same seed and
// same day give the same rows) whose volume grows linearly with the scale.
// Part of the administration: korva-server, the demo host, the benchmarks
// and the tests make databases; the drivers only read what it leaves
// (DemoCredentials.h).
#include <cstdint>
#include <functional>
#include <string>

namespace korva::server {

struct DemoOptions {
    double scale = 1.0;     // 0: schemas, settings and the demo user only
    std::uint64_t seed = 1;
    double today = 0;       // day count of the generation day; 0: the machine's date
    bool force = false;     // replace an existing database
    // Runs when the new database is complete in its building folder, just
    // before it takes the folder's place; a failure there must leave the
    // folder as it was (tests inject one).
    std::function<void(const std::string& buildFolder)> beforeMove;
    // Leave the passwords out of the folder (module.conf, the demo
    // credentials) and hand them back only in DemoResult: for a database that
    // is a step towards another server's, in a temporary folder.
    bool secretsInMemory = false;
};

struct DemoResult {
    std::string demoUser;
    std::string demoPassword;    // shown once by the command-line tool
    std::string moduleConfPath;  // the role password for the module's installation
    std::string credentialsPath; // the demo user's name and password
    std::string rolePassword;    // the role password module.conf holds
};

// Creates a database in folder: schemas, a new role password (a 29-character
// text of upper-case letters and digits, kept as a salted hash and written to
// module.conf), the demo user with rights to companies 1 and 2 and their
// branches 4 and 5, and the demo rows for the scale. Everything is built in
// a folder of its own and takes its place only when complete: a failure
// leaves the folder as it was (with --force, the old database still there).
DemoResult InitDemoDatabase(const std::string& folder, const DemoOptions& options);

} // namespace korva::server
