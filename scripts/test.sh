#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/check-format.sh
./scripts/check-layers.sh
# Several checkouts of the tree share one compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DVORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Whatever a test writes to the app folders stays inside the build tree.
export XDG_DATA_HOME="$PWD/build/test-data"
cd build
ctest --output-on-failure -j "$(nproc)"
