#pragma once
// One database on each server, filled by the same generator with the same
// options (so both hold the same rows), created once for the whole program:
// what a test runs on one it runs on the other, and the results must agree.
#include "server/Session.h"
#include "server/postgres/PgSession.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korva::pgtest {

struct BothServers {
    BothServers();
    test::TempDatabase embedded;
    test::PgTestDatabase postgres;
    double today = 0;   // the generation day both databases were made for
};

// Created on first use, gone after the last test.
BothServers& Servers();

// A statement's result as the command-line tools print it (TSV with a header);
// an error as "ERROR: <text>".
using test::Tsv;

using test::ProgramOutput;
// A program of the build whose standard error is part of what it says, given
// a user's password and the role password of the module's installation.
inline ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& password = {},
                                const std::string& rolePassword = {})
{
    test::ProgramOptions options;
    options.withErrors = true;
    if (!password.empty())
        options.environment.emplace_back("KORVA_PASSWORD", password);
    if (!rolePassword.empty())
        options.environment.emplace_back("KORVA_ROLE_PASSWORD", rolePassword);
    return test::RunProgram(program, args, options);
}

} // namespace korva::pgtest
