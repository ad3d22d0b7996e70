#!/usr/bin/env bash
# Corpus parse time and memory against the anchor (simdjson into plain std::string
# records), each mode in its own process on the full corpus. Run by scripts/bench.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench_dir="${VERSO_BENCH_DIR:-$root/build-bench}"
corpus="${VERSO_FULL_CORPUS:-$bench_dir/full_corpus.json}"
if [ ! -s "$corpus" ]; then
    echo "building the full corpus into $corpus"
    "$root/scripts/build-assets" --full "$corpus"
fi
probe="$bench_dir/corpus_parse_bench"
declare -A after peak
for mode in anchor records indexed load; do
    line=$("$probe" --memory "$mode" --corpus "$corpus")
    echo "$line"
    after[$mode]=$(sed -E 's/.*"afterKiB":([0-9]+).*/\1/' <<<"$line")
    before=$(sed -E 's/.*"beforeKiB":([0-9]+).*/\1/' <<<"$line")
    peak[$mode]=$(sed -E 's/.*"peakKiB":([0-9]+).*/\1/' <<<"$line")
    after[$mode]=$(( after[$mode] - before ))
    peak[$mode]=$(( peak[$mode] - before ))
done
awk -v a="${after[anchor]}" -v r="${after[records]}" -v i="${after[indexed]}" -v p="${peak[records]}" 'BEGIN {
    printf "records resident / anchor records:          %.2fx\n", r / a
    printf "records + index resident / anchor records:  %.2fx\n", i / a
    printf "peak during parse / final records:          %.2fx\n", p / r
}'
awk -v a="${after[load]}" -v p="${peak[load]}" 'BEGIN {
    printf "reader load (mapped file, records, index): peak / loaded %.2fx\n", p / a
}'
