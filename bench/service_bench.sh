#!/usr/bin/env bash
# verso-service throughput and synthesis speed on loopback.
#   - requests per second (wrk, 5 s each) for a cached /api/tts and for /api/poem-notes,
#     as ratios to /api/corpus/manifest measured in the same run (the anchor: a tiny
#     reply with no file or synthesis behind it);
#   - espeak-ng + LAME time per 100 Chinese characters (fresh texts, empty cache), and
#     the real-time factor (seconds of speech per second of work);
#   - the 99th percentile latency of the cheap endpoints (wrk --latency) while
#     service_load_clients holds 500 idle connections, 500 slow clients (a head line
#     every 2 s) and 100 fresh syntheses outstanding, as a ratio to the same percentile
#     of /api/corpus/manifest without that load. Loopback only, bounded in time.
# Usage: bench/service_bench.sh [path/to/verso-service]   (run by scripts/bench)
set -euo pipefail
export LC_ALL=C.UTF-8

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
service="${1:-}"
for candidate in "$service" ./verso-service "$root/build-bench/verso-service" "$root/build/verso-service"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then service="$candidate"; break; fi
done
[ -x "$service" ] || { echo "verso-service not found; build it first" >&2; exit 1; }
for tool in wrk curl; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (see scripts/packages.txt)" >&2; exit 1; }
done
duration="${VERSO_BENCH_SECONDS:-5}"

work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

"$service" --listen 127.0.0.1:0 --content "$root/tests/fixtures/service/content" \
    --corpus "$root/tests/fixtures/service/corpus.json" --cache "$work/cache" \
    >"$work/url" 2>"$work/service.log" &
pid=$!
base=""
for _ in $(seq 1 200); do
    base=$(head -n1 "$work/url" 2>/dev/null || true)
    [ -n "$base" ] && break
    sleep 0.05
done
[ -n "$base" ] || { echo "verso-service did not start:" >&2; cat "$work/service.log" >&2; exit 1; }

# Percent-encoded URL of a GET, made by curl (which also warms the cache).
encoded_url() {
    local path="$1"; shift
    local args=()
    for pair in "$@"; do args+=(--data-urlencode "$pair"); done
    curl -s -o /dev/null -G "${args[@]}" -w '%{url_effective}' "$base$path"
}

rps() {
    wrk -t2 -c16 -d"${duration}s" "$1" | awk '/^Requests\/sec:/ { print $2 }'
}

manifest_url="$base/api/corpus/manifest"
curl -sf -o /dev/null "$manifest_url"
tts_url=$(encoded_url /api/tts "lang=zh-CN" "text=春眠不觉晓，处处闻啼鸟。")
notes_url=$(encoded_url /api/poem-notes "slug=jing-ye-si" "lang=en")

anchor=$(rps "$manifest_url")
tts=$(rps "$tts_url")
notes=$(rps "$notes_url")

# Fresh Chinese texts of exactly 100 characters each, cut from a pool of poem lines.
pool="床前明月光疑是地上霜举头望明月低头思故乡春眠不觉晓处处闻啼鸟夜来风雨声花落知多少白日依山尽黄河入海流欲穷千里目更上一层楼红豆生南国春来发几枝愿君多采撷此物最相思千山鸟飞绝万径人踪灭孤舟蓑笠翁独钓寒江雪"
pool="$pool$pool$pool"
texts=8
synth_ms_total=0
speech_ms_total=0
for i in $(seq 0 $((texts - 1))); do
    text="${pool:$((i * 11)):100}"
    seconds=$(curl -sf -o /dev/null -G --data-urlencode "lang=zh-CN" --data-urlencode "text=$text" \
        -w '%{time_total}' "$base/api/tts-timings")
    timings=$(curl -sf -G --data-urlencode "lang=zh-CN" --data-urlencode "text=$text" "$base/api/tts-timings")
    speech_ms=$(printf '%s' "$timings" | grep -o '"d":[0-9]*,"s":"[^"]*","t":[0-9]*' | tail -n1 \
        | sed -E 's/"d":([0-9]*),"s":"[^"]*","t":([0-9]*)/\1 \2/' | awk '{ print $1 + $2 }')
    synth_ms_total=$(awk -v a="$synth_ms_total" -v s="$seconds" 'BEGIN { print a + s * 1000 }')
    speech_ms_total=$((speech_ms_total + speech_ms))
done
syntheses=$(curl -sf "$base/api/stats" | grep -o '"syntheses":[0-9]*' | cut -d: -f2)

echo "verso-service on $base, wrk -t2 -c16 -d${duration}s, $(nproc) cores"
awk -v a="$anchor" -v t="$tts" -v n="$notes" 'BEGIN {
    printf "  anchor /api/corpus/manifest   %10.0f req/s  1.00\n", a
    printf "  cached /api/tts (zh-CN line)  %10.0f req/s  %.2f x anchor\n", t, t / a
    printf "  /api/poem-notes               %10.0f req/s  %.2f x anchor\n", n, n / a
}'
awk -v total="$synth_ms_total" -v speech="$speech_ms_total" -v n="$texts" -v s="$syntheses" 'BEGIN {
    printf "  Chinese synthesis: %.0f ms per 100 characters (%d fresh texts, %d syntheses), real-time factor %.1f\n",
        total / n, n, s, speech / total
}'

# Cheap endpoints under hostile load.
loader=""
for candidate in "$(dirname "$service")/service_load_clients" "$root/build-bench/service_load_clients" \
    "$root/build/service_load_clients" "$root/build/bench/service_load_clients" "$root/build-bench/bench/service_load_clients"; do
    if [ -x "$candidate" ]; then loader="$candidate"; break; fi
done
if [ -z "$loader" ]; then
    echo "  (service_load_clients not built; skipping the load figures)"
    exit 0
fi
# p99 of a wrk run in milliseconds.
p99() {
    wrk -t2 -c16 -d"${duration}s" --latency "$1" | awk '$1 == "99%" {
        v = $2; unit = v; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", v)
        if (unit == "us") v /= 1000; else if (unit == "s") v *= 1000; else if (unit == "m") v *= 60000
        printf "%.2f", v; found = 1 } END { if (!found) printf "none" }'
}
stats_url="$base/api/stats"
quiet_p99=$(p99 "$manifest_url")
port="${base##*:}"
idle="${VERSO_BENCH_IDLE:-500}"
slow="${VERSO_BENCH_SLOW:-500}"
fresh="${VERSO_BENCH_FRESH:-100}"
hold=$((duration * 4 + 6))
"$loader" "$port" "$idle" "$slow" "$fresh" "$hold" >"$work/load.txt" &
loader_pid=$!
sleep 3   # let the connections open and the queue fill
loaded_manifest=$(p99 "$manifest_url")
loaded_stats=$(p99 "$stats_url")
loaded_notes=$(p99 "$notes_url")
loaded_tts=$(p99 "$tts_url")
queued=$(curl -sf "$stats_url" | grep -o '"queued":[0-9]*' | cut -d: -f2 || true)
wait "$loader_pid"
echo "  p99 under load ($idle idle + $slow slow connections, $fresh fresh syntheses outstanding, $queued queued when measured):"
# "none": wrk saw no answer at all in its run.
awk -v q="$quiet_p99" -v m="$loaded_manifest" -v s="$loaded_stats" -v n="$loaded_notes" -v t="$loaded_tts" '
function row(name, v) {
    if (v == "none") printf "    %-42s p99     none (no answer)\n", name
    else printf "    %-42s p99 %8.2f ms  %.2f x anchor\n", name, v, v / q
}
BEGIN {
    printf "    %-42s p99 %8.2f ms  1.00\n", "anchor: /api/corpus/manifest without load", q
    row("/api/corpus/manifest", m); row("/api/stats", s); row("/api/poem-notes", n); row("cached /api/tts", t)
}'
echo "    $(cat "$work/load.txt")"
