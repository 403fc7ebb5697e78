#!/usr/bin/env bash
# Fuzzes every libFuzzer target of the tree for a while, one after the other, in a clang build
# with AddressSanitizer and UBSan (build-fuzz/), and prints one line of figures per target.
#   scripts/fuzz.sh [seconds per target, default 60] [name filter, a grep pattern]
# FUZZ_PARALLEL=n runs n targets at a time (default 1); FUZZ_JOBS=n compile jobs (default 6).
# New inputs go to build-fuzz/fuzz-work/<target>/, never into the committed corpus; copy a
# minimised input there by hand when it shows something worth keeping. Findings (crash-*,
# timeout-*, oom-*) land in build-fuzz/fuzz-work/ as well. Not part of CI: there the targets
# only run once over their corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
filter=${2:-.}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_SANITIZE=ON -DVORN_TESTS=OFF -DVORN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${FUZZ_JOBS:-6}" --target vorn_fuzzers
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work="$PWD/build-fuzz/fuzz-work"
mkdir -p "$work"
parallel=${FUZZ_PARALLEL:-1}

# Fuzzes one target and prints its line of figures; fails when the target found something.
fuzz_one() {
    local name=$1 binary=$2 corpus=$3 result=ok
    local log="$work/$name.log"
    mkdir -p "$work/$name"
    # Caps: 1 s per input, 1 GiB of memory, inputs up to 64 KiB. The targets' own output (log
    # lines and parse complaints of the code under test, on stdout and stderr) is closed off,
    # or the logs would fill the disk; libFuzzer and the sanitizers keep their own copy of
    # stderr for their reports.
    (cd "$work" && "$binary" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=1024 \
        -max_len=65536 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/$name-" \
        "$work/$name" "$corpus") >"$log" 2>&1 || result="FAILED (see $log)"
    local runs speed rss last cov ft
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(echo "$last" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
    printf '%-28s %10s %8s %8s %8s %8s %s\n' "$name" "${runs:--}" "${speed:--}" "${cov:--}" \
        "${ft:--}" "${rss:--}" "$result"
    [ "$result" = ok ]
}

printf '%-28s %10s %8s %8s %8s %8s %s\n' target runs exec/s cov features "rss MB" result
failed=0
running=0
while read -r name binary corpus; do
    echo "$name" | grep -q -- "$filter" || continue
    if [ "$running" -ge "$parallel" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    fuzz_one "$name" "$binary" "$corpus" &
    running=$((running + 1))
done <build-fuzz/fuzzers.txt
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit $failed
