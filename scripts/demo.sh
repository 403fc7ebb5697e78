#!/usr/bin/env bash
# Installs what is missing, builds the demos (Release, no sanitizers) into build-demo/ and runs
# them: the timer demo scene, headless in real time, for about 15 seconds; then two chat clients
# against the development chat service; then the whole client (see below).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_SANITIZE=OFF \
  -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build-demo --target vorn_demo chatd vorn_chat_client vorn_client_demo -j "$(nproc)"
./build-demo/tools/demo/vorn_demo "$@"

# --- Chat: chatd and two vorn_chat_client processes, roles ann and bob of server s1 -------------
chat_dir=$(mktemp -d)
chatd_pid=""
end_chat() {
  [ -n "$chatd_pid" ] && kill "$chatd_pid" 2>/dev/null && wait "$chatd_pid" 2>/dev/null
  rm -rf "$chat_dir"
}
trap end_chat EXIT
# Waits (up to 30 s) until the file holds a line with the text.
await() { for _ in $(seq 300); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# The clients take the key from the environment: on a command line other local users see it.
export VORN_CHAT_PRODUCT_ID=10001 VORN_CHAT_PRODUCT_KEY="demo-key-$RANDOM$RANDOM" VORN_CHAT_SERVER=s1
./build-demo/tools/chatd/chatd --listen 127.0.0.1:0 --product-id "$VORN_CHAT_PRODUCT_ID" \
  --product-key "$VORN_CHAT_PRODUCT_KEY" >"$chat_dir/chatd.out" 2>"$chat_dir/chatd.err" &
chatd_pid=$!
await "$chat_dir/chatd.out" "chatd listening on" || { cat "$chat_dir/chatd.err"; exit 1; }
VORN_CHAT_SERVICE=$(awk '/chatd listening on/ { print $4 }' "$chat_dir/chatd.out")
export VORN_CHAT_SERVICE
echo "chat: chatd at $VORN_CHAT_SERVICE; bob listens, ann writes to him, bob comes back to answer"
client() { VORN_CHAT_ROLE=$1 VORN_CHAT_DATA_DIR="$chat_dir/$1" ./build-demo/tools/chatclient/vorn_chat_client "${@:2}"; }
client bob --listen 60 >"$chat_dir/bob.out" &
bob_pid=$!
await "$chat_dir/bob.out" "status value=Online"
client ann --to bob --say "Hi Bob, ready for the raid?" --say "Meet me at the north gate." \
  --listen 120 >"$chat_dir/ann.out" &
ann_pid=$!
await "$chat_dir/bob.out" "Meet me at the north gate." || true
kill -INT "$bob_pid"  # Ctrl-C: bob signs out and ends
wait "$bob_pid" || true
client bob --to ann --say "On my way!" >>"$chat_dir/bob.out" || true
await "$chat_dir/ann.out" "On my way!" || true
kill -TERM "$ann_pid" 2>/dev/null || true  # unless ann has ended its listening already
wait "$ann_pid" || true
echo "-- what ann saw:"
sed 's/^/   ann | /' "$chat_dir/ann.out"
echo "-- what bob saw (two runs):"
sed 's/^/   bob | /' "$chat_dir/bob.out"
end_chat
trap - EXIT

# The whole client headless, from the boot scene to a chat in the login scene: logo, quality,
# remote configuration from a content host on loopback, version check, content update with a
# progress bar, code packages verified and loaded, login scene, chat login against the
# development chat service it starts, and a few messages with a second client (the chat client
# program). The launch screens go to build-demo/client-demo-pictures/ as PNG pictures.
./build-demo/tools/clientdemo/vorn-client-demo --pictures build-demo/client-demo-pictures \
  --peer-client "$PWD/build-demo/tools/chatclient/vorn_chat_client" "$@"
