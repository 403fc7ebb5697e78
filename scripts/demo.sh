#!/usr/bin/env bash
# Installs what is missing, builds the demos (Release, no sanitizers) into build-demo/ and runs
# them: the timer demo scene, headless in real time, for about 15 seconds; then the whole
# client (see below).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_SANITIZE=OFF \
  -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build-demo --target vorn_demo -j "$(nproc)"
./build-demo/tools/demo/vorn_demo "$@"

# The whole client headless, from the boot scene to a chat in the login scene: logo, quality,
# remote configuration from a content host on loopback, version check, content update with a
# progress bar, code packages verified and loaded, login scene, chat login against the
# development chat service it starts, and a few messages with a second client (the chat client
# program when the tree has one, else a stand-in). The launch screens go to
# build-demo/client-demo-pictures/ as PNG pictures.
cmake --build build-demo --target vorn_client_demo -j "$(nproc)"
peer=()
# (grep reads everything, so ninja never meets a closed pipe under pipefail)
if ninja -C build-demo -t targets all | grep '^vorn_chat_client:' >/dev/null; then
  cmake --build build-demo --target vorn_chat_client -j "$(nproc)"
  peer=(--peer-client "$(find "$PWD/build-demo/tools" -type f -name vorn_chat_client -print -quit)")
fi
./build-demo/tools/clientdemo/vorn-client-demo --pictures build-demo/client-demo-pictures \
  "${peer[@]}" "$@"
