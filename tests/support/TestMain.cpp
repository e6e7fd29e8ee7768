#include "platform/core/FormatSettings.h"
#include "tests/support/TestLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    korva::test::TakeLocaleFromEnvironment();
    // The suite's own Brazilian settings, whatever the machine says.
    korva::Settings() = korva::FormatSettings{};
    // Thousands of log-ins: hashes at the older count keep the suite quick
    // (the test of the current count sets its own).
    setenv("KORVA_PBKDF2_ITERATIONS", "20000", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
