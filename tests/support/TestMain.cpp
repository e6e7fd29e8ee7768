#include "platform/core/FormatSettings.h"
#include "tests/support/TestLocale.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    korva::test::TakeLocaleFromEnvironment();
    // The suite's own Brazilian settings, whatever the machine says.
    korva::Settings() = korva::FormatSettings{};
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
