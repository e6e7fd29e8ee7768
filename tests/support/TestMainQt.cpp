#include "platform/core/FormatSettings.h"
#include "tests/support/TestLocale.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication switches the C library to the environment's locale by
    // itself; checked here so a missing locale fails loudly.
    korva::test::TakeLocaleFromEnvironment();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    korva::Settings() = korva::FormatSettings{};
    QApplication app(argc, argv);
    // Thousands of log-ins: hashes at the older count keep the suite quick
    // (the test of the current count sets its own).
    setenv("KORVA_PBKDF2_ITERATIONS", "20000", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
