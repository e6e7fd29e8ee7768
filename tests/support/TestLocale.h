#pragma once
// Takes the C library's locale from the environment, as the host's Qt
// application object does, so a test under LC_ALL=pt_BR.UTF-8 meets the
// comma that printf and strtod then use. A locale the machine lacks fails the
// run instead of passing silently under C.
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace korva::test {

inline void TakeLocaleFromEnvironment()
{
    if (!std::setlocale(LC_ALL, "")) {
        const char* wanted = std::getenv("LC_ALL");
        std::fprintf(stderr, "locale %s is not available: run scripts/install-deps.sh\n", wanted ? wanted : "(LC_ALL)");
        std::exit(1);
    }
}

} // namespace korva::test
