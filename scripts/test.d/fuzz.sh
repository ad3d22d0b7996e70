#!/usr/bin/env bash
# Fuzz smoke test: builds verso_core and every fuzz/*_fuzz.cpp with clang and the
# sanitizers (preset "fuzz", build-fuzz/), then runs each fuzzer for a short while
# (VERSO_FUZZ_SECONDS, default 15; up to VERSO_FUZZ_JOBS, default 3, at once) from its seed
# corpus fuzz/corpus/<name>/ when there is one, with the dictionary of its format
# fuzz/dict/<name>.dict when there is one, on inputs of up to 256 KiB (deep enough to pass
# every nesting limit). Exits non-zero when a build fails or a fuzzer finds a crash; the
# crashing input is kept in build-fuzz/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${VERSO_FUZZ_SECONDS:-15}"
jobs="${VERSO_FUZZ_JOBS:-3}"
build="$root/build-fuzz"

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build "$build" --parallel "$jobs"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
shopt -s nullglob
# The sources name the fuzzers, so a stale binary of a removed target is never run.
sources=("$root"/fuzz/*_fuzz.cpp)
if [ ${#sources[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets in fuzz/" >&2
    exit 1
fi

# Runs one fuzzer on a copy of its seeds, so inputs found during the run never land in the tree.
run_one() {
    local name="$1" fuzzer="$build/$1" work
    work="$(mktemp -d)"
    if [ -d "$root/fuzz/corpus/$name" ]; then
        cp -R "$root/fuzz/corpus/$name/." "$work/"
    fi
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0
                   -max_len=262144 -artifact_prefix="$artifacts/$name-")
    if [ -f "$root/fuzz/dict/$name.dict" ]; then
        options+=(-dict="$root/fuzz/dict/$name.dict")
    fi
    local status=0
    "$fuzzer" "${options[@]}" "$work" >"$build/$name.log" 2>&1 || status=$?
    rm -rf "$work"
    return $status
}

status=0
pids=()
names=()
# Waits for the oldest running fuzzer and reports it.
finish_oldest() {
    if ! wait "${pids[0]}"; then
        echo "fuzz: ${names[0]} FAILED; last lines of $build/${names[0]}.log:" >&2
        tail -n 40 "$build/${names[0]}.log" >&2
        status=1
    fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
}

for source in "${sources[@]}"; do
    name="$(basename "$source" .cpp)"
    if [ ! -x "$build/$name" ]; then
        echo "fuzz: $name was not built" >&2
        status=1
        continue
    fi
    while [ ${#pids[@]} -ge "$jobs" ]; do
        finish_oldest
    done
    echo "fuzz: $name for ${seconds}s"
    run_one "$name" &
    pids+=("$!")
    names+=("$name")
done
while [ ${#pids[@]} -gt 0 ]; do
    finish_oldest
done
exit $status
