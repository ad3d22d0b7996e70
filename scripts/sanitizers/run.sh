#!/usr/bin/env bash
# Tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/,
# -O1 -g1). Any sanitizer report fails the test that caused it. Leaks inside GStreamer,
# PulseAudio and GLib are suppressed, each for its reason in scripts/sanitizers/lsan.supp;
# nothing else is.
#
# VERSO_ASAN_SCOPE picks what runs:
#   core (default, what CI runs): every test under tests/unit and tests/service — the
#        readers of outside data (corpus, lexicon, locales, notes, timings, manifest,
#        channel encoding), the state (HomeState, VersoAppState), the services (corpus
#        updates, notes, preferences, recitation, speech cache, HTTP) and the runner's rules
#        against real loopback servers and the real SQLite store, and the companion service
#        (its HTTP server under slow clients, pipelining and SIGTERM, its speech queue and
#        worker processes, ranges, the cache files). Only these executables and the
#        instrumented verso-service they start are built: no widgets.
#   all: the whole suite, with every binary instrumented (the tests, verso, verso-cli,
#        app.so and the verso-service they start). About three times the build.
# VERSO_JOBS sets the build's parallelism (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build-asan"
jobs="${VERSO_JOBS:-$(nproc)}"
scope="${VERSO_ASAN_SCOPE:-core}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DVERSO_SANITIZE=ON -DVERSO_BUILD_TESTS=ON -DVERSO_WERROR=ON >/dev/null

selection=()
case "$scope" in
    core)
        mapfile -t targets < <(cmake --build "$build" -- -t targets all \
            | sed -n 's/^\(\(unit\|service\)_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
        if [ ${#targets[@]} -eq 0 ]; then
            echo "sanitizers: no unit or service test targets found" >&2
            exit 1
        fi
        cmake --build "$build" --parallel "$jobs" --target verso-service "${targets[@]}"
        selection=(-R '^(unit|service)\.')
        ;;
    all)
        cmake --build "$build" --parallel "$jobs"
        ;;
    *)
        echo "sanitizers: VERSO_ASAN_SCOPE must be core or all, not $scope" >&2
        exit 2
        ;;
esac

# Stop at the first report, with a stack; leaks are checked at every process's exit.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"

cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900 "${selection[@]}"
echo "sanitizers: OK, the $scope tests passed under AddressSanitizer and UBSan"
