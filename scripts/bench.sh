#!/usr/bin/env bash
# Builds the benchmarks in Release (no sanitizers) into build-bench/, runs every program of
# bench/ and prints one table: each benchmark, our figure, the reference's in the same unit,
# their ratio (ours / reference) and the target the ratio must meet where one was set.
# Each benchmark runs BENCH_REPETITIONS times (default 3) and the table shows the medians.
# The table ends with the line "N of M targets met". The script exits 1 when a program fails,
# and with --strict also when a target is missed (without it a miss only shows in the table).
# Other arguments go to every program, e.g. ./scripts/bench.sh --benchmark_filter=Lru
set -euo pipefail
cd "$(dirname "$0")/.."

strict=false
args=()
for arg in "$@"; do
  if [ "$arg" = --strict ]; then strict=true; else args+=("$arg"); fi
done

./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
repetitions=${BENCH_REPETITIONS:-3}
jobs=$(nproc)
mem_jobs=$(awk '/^MemAvailable:/ { print int($2 / 1500000) }' /proc/meminfo)
[ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
[ "$jobs" -lt 2 ] && jobs=2

names=()
for source in bench/*.cpp; do names+=("$(basename "$source" .cpp)"); done
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_SANITIZE=OFF \
  -DVORN_TSAN=OFF -DVORN_TESTS=OFF -DVORN_BENCH=ON >/dev/null
cmake --build build-bench -j "$jobs" --target "${names[@]}"

results=build-bench/results
rm -rf "$results"
mkdir -p "$results"
failed=()
for name in "${names[@]}"; do
  echo "bench: running $name (console output in $results/$name.txt)"
  if ! "build-bench/bench/$name" --benchmark_repetitions="$repetitions" \
      --benchmark_report_aggregates_only="$([ "$repetitions" -gt 1 ] && echo true || echo false)" \
      --benchmark_out="$results/$name.json" --benchmark_out_format=json ${args[@]+"${args[@]}"} \
      >"$results/$name.txt" 2>&1; then
    failed+=("$name")
  fi
done

# Google Benchmark writes its JSON one member per line, which is all this reader relies on.
# It exits 3 when a target was missed.
missed=false
awk '
function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
function fmt(x) {
  if (x == "") return "-"
  x += 0; a = x < 0 ? -x : x
  if (a >= 100) return sprintf("%.0f", x)
  if (a >= 10) return sprintf("%.1f", x)
  if (a >= 0.01 || a == 0) return sprintf("%.2f", x)
  return sprintf("%.3g", x)
}
/"benchmarks": \[/ { inlist = 1; next }
inlist && /^ *\{ *$/ { inrun = 1; delete f; next }
inrun && /^ *"[a-z_]+": / {
  key = $0; sub(/^ *"/, "", key); sub(/".*/, "", key); f[key] = value($0); next
}
inrun && /^ *\},? *$/ {
  inrun = 0
  if (f["run_name"] == "" || f["run_type"] == "aggregate" && f["aggregate_name"] != "median") next
  if (f["error_occurred"] == "true") { f["label"] = "failed: " f["error_message"] }
  name = f["run_name"]; gsub(/\/(manual|real)_time/, "", name)
  label = f["label"]; unit = label; sub(/;.*/, "", unit)
  refname = ""; if (match(label, /reference: [^;]*/)) refname = substr(label, RSTART + 11, RLENGTH - 11)
  n++
  row[n, 1] = name
  if ("ours" in f) {
    row[n, 2] = fmt(f["ours"]) " " unit
    row[n, 3] = fmt(f["reference"]) " " unit
    row[n, 4] = fmt(f["ratio"])
  } else {
    row[n, 2] = fmt(f["real_time"]) " " f["time_unit"] " per iteration"
    row[n, 3] = "-"; row[n, 4] = "-"
  }
  row[n, 5] = "-"; row[n, 6] = "-"
  if ("target" in f) {
    atleast = label ~ /ratio at least target/
    row[n, 5] = (atleast ? ">= " : "<= ") fmt(f["target"])
    met = atleast ? f["ratio"] + 0 >= f["target"] + 0 : f["ratio"] + 0 <= f["target"] + 0
    row[n, 6] = met ? "yes" : "NO"
    targets++; if (met) targetsMet++
  }
  row[n, 7] = refname == "" ? "-" : refname
  next
}
END {
  split("benchmark|ours|reference|ratio|target|met|reference is", head, "|")
  for (c = 1; c <= 7; c++) { row[0, c] = head[c]; w[c] = length(head[c]) }
  for (r = 1; r <= n; r++) for (c = 1; c <= 7; c++) if (length(row[r, c]) > w[c]) w[c] = length(row[r, c])
  for (r = 0; r <= n; r++) {
    line = ""
    for (c = 1; c <= 7; c++) line = line sprintf(c < 7 ? "%-" w[c] "s  " : "%s", row[r, c])
    print line
    if (r == 0) { rule = ""; for (c = 1; c <= 7; c++) rule = rule sprintf("%" w[c] "s", "") (c < 7 ? "  " : ""); gsub(/ /, "-", rule); print rule }
  }
  printf "%d of %d targets met\n", targetsMet, targets
  if (targetsMet < targets) exit 3
}' "$results"/*.json || { [ $? -eq 3 ] && missed=true || exit 1; }

if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: failed: ${failed[*]} (see $results/<name>.txt)" >&2
  exit 1
fi
if $strict && $missed; then
  echo "bench: a target was missed (--strict)" >&2
  exit 1
fi
