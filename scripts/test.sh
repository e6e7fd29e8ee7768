#!/usr/bin/env bash
# Builds the project and runs every test twice: a plain build in build/ and an
# AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/. Any test
# failure or sanitizer finding fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

bash scripts/build.sh build --preset plain
(cd build && ctest --output-on-failure -j "$(nproc)")

# intercept_tls_get_addr=0: GCC 12's sanitizer runtime takes a dynamic TLS block
# that happens to start 16 bytes into a page for glibc 2.19's block header and
# hands the leak checker a made-up range, so its tracer dies at exit ("Tracer
# caught signal 11") whenever the heap layout lands that way.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
bash scripts/build.sh build-asan --preset asan
(cd build-asan && ctest --output-on-failure -j "$(nproc)")
