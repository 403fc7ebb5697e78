#!/usr/bin/env bash
# Installs what is missing, checks format and layers, then builds and tests the tree twice:
#   build/       GCC with AddressSanitizer and UBSan
#   build-tsan/  clang-16 with ThreadSanitizer and the lock-mark analysis (-Wthread-safety)
# both with every warning an error. Every test must pass in both.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/check-format.sh
./scripts/check-layers.sh
# Several checkouts of the tree share one compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# One compile job per core, but no more than the free memory holds (a sanitizer build of the
# protocol code takes over a gigabyte per job), so a small or busy machine is not driven into
# its out-of-memory killer.
jobs=$(nproc)
mem_jobs=$(awk '/^MemAvailable:/ { print int($2 / 1500000) }' /proc/meminfo)
[ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
[ "$jobs" -lt 2 ] && jobs=2
# ThreadSanitizer cannot map its shadow memory under the address randomisation of newer
# kernels; its build (which runs the test programs to list their tests) and run go without.
no_aslr=(setarch "$(uname -m)" -R)

CC=gcc CXX=g++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVORN_SANITIZE=ON -DVORN_WERROR=ON
CC=clang-16 CXX=clang++-16 cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVORN_TSAN=ON -DVORN_WERROR=ON
cmake --build build -j "$jobs"
"${no_aslr[@]}" cmake --build build-tsan -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# (The ThreadSanitizer programs carry their options: cmake/TsanDefaults.cpp.)
# Whatever a test writes to the app folders stays inside the build tree.
echo "test: GCC, AddressSanitizer and UBSan (build/)"
(cd build && XDG_DATA_HOME="$PWD/test-data" ctest --output-on-failure -j "$jobs")
echo "test: clang-16, ThreadSanitizer (build-tsan/)"
(cd build-tsan && XDG_DATA_HOME="$PWD/test-data" "${no_aslr[@]}" \
    ctest --output-on-failure -j "$jobs")
# What the runs left must hold no secret of the fixtures: every file of the app folders and
# each run's console capture (a hit names the file and line, not the secret).
echo "secret scan: app folders and console captures"
build/tools/secretscan/vorn-secret-scan build/test-data build-tsan/test-data \
    build/Testing/Temporary/LastTest.log build-tsan/Testing/Temporary/LastTest.log
