#!/usr/bin/env bash
# The test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, -O1, every binary instrumented: the tests, verso, verso-cli, app.so and
# verso-service they start). Any sanitizer report fails the test that caused it. Leaks
# inside GStreamer, PulseAudio and GLib are suppressed, each for its reason in
# scripts/sanitizers/lsan.supp; nothing else is.
#
# VERSO_ASAN_TESTS picks the tests (a ctest -R expression; default: all). The README
# states what CI runs and how long it takes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build-asan"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DVERSO_SANITIZE=ON -DVERSO_BUILD_TESTS=ON -DVERSO_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$jobs"

# Stop at the first report, with a stack; leaks are checked at every process's exit.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"

cd "$build"
selection=()
if [ -n "${VERSO_ASAN_TESTS:-}" ]; then
    selection=(-R "$VERSO_ASAN_TESTS")
fi
ctest --output-on-failure --parallel "$jobs" --timeout 900 "${selection[@]}"
echo "sanitizers: OK, the suite passed under AddressSanitizer and UBSan"
