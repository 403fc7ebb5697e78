#!/usr/bin/env bash
# Installs what is missing, builds the demo (Release, no sanitizers) into build-demo/ and runs
# it: the timer demo scene, headless in real time, for about 15 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_SANITIZE=OFF \
  -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build-demo --target vorn_demo -j "$(nproc)"
exec ./build-demo/tools/demo/vorn_demo "$@"
