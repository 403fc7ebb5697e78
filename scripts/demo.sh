#!/usr/bin/env bash
# Installs what is missing, builds the demos (Release, no sanitizers) into build-demo/ and runs
# them: the timer demo scene, headless in real time, for about 15 seconds; then two chat clients
# against the development chat service; then the whole client (see below). Each step's lines
# are checked: the exit code is 0 when every step showed what it should, else 1, after a line
# that names the step. Every program started here has ended when the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_SANITIZE=OFF \
  -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build-demo --target vorn_demo chatd vorn_chat_client vorn_client_demo -j "$(nproc)"

# Programs started in the background, each by its own process id (never a subshell), so that
# signals reach them; on the way out, whatever still runs gets SIGTERM, then SIGKILL after 20 s.
work=$(mktemp -d)
started=()
end_started() {
  local pid
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 200); do
    local running=0
    for pid in "${started[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
    [ "$running" -eq 0 ] && break
    sleep 0.1
  done
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  started=()
}
trap 'end_started; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
fail() {
  echo "demo: step \"$1\" failed: $2"
  exit 1
}
# Waits (up to 30 s) until the file holds a line with the text.
await() { for _ in $(seq 300); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# Waits for the program (started here) to end; its exit code.
finish() {
  local code=0
  wait "$1" || code=$?
  local kept=()
  for pid in "${started[@]}"; do [ "$pid" != "$1" ] && kept+=("$pid"); done
  started=("${kept[@]}")
  return "$code"
}

./build-demo/tools/demo/vorn_demo "$@" || fail "timer demo and platform" "vorn_demo exited with $?"

# --- Chat: chatd and two vorn_chat_client processes, roles ann and bob of server s1 -------------
chat="$work/chat"
mkdir -p "$chat"
# The clients take the key from the environment: on a command line other local users see it.
export VORN_CHAT_PRODUCT_ID=10001 VORN_CHAT_PRODUCT_KEY="demo-key-$RANDOM$RANDOM" VORN_CHAT_SERVER=s1
./build-demo/tools/chatd/chatd --listen 127.0.0.1:0 --product-id "$VORN_CHAT_PRODUCT_ID" \
  >"$chat/chatd.out" 2>"$chat/chatd.err" </dev/null &
chatd_pid=$!
started+=("$chatd_pid")
await "$chat/chatd.out" "chatd listening on" || fail "chat service" "$(cat "$chat/chatd.err")"
VORN_CHAT_SERVICE=$(awk '/chatd listening on/ { print $4 }' "$chat/chatd.out")
export VORN_CHAT_SERVICE
client=./build-demo/tools/chatclient/vorn_chat_client
show_chat() {
  echo "-- what ann saw:"
  sed 's/^/   ann | /' "$chat/ann.out" 2>/dev/null || true
  echo "-- what bob saw (two runs):"
  sed 's/^/   bob | /' "$chat/bob.out" "$chat/bob2.out" 2>/dev/null || true
}
chat_fail() {
  show_chat
  fail "$1" "$2"
}
echo "chat: chatd at $VORN_CHAT_SERVICE; bob listens, ann writes to him, bob comes back to answer"
VORN_CHAT_ROLE=bob VORN_CHAT_DATA_DIR="$chat/bob" "$client" --listen 60 >"$chat/bob.out" &
bob_pid=$!
started+=("$bob_pid")
await "$chat/bob.out" "status value=Online" || chat_fail "bob signs in" "no status value=Online"
VORN_CHAT_ROLE=ann VORN_CHAT_DATA_DIR="$chat/ann" "$client" --to bob \
  --say "Hi Bob, ready for the raid?" --say "Meet me at the north gate." --listen 120 \
  >"$chat/ann.out" &
ann_pid=$!
started+=("$ann_pid")
for text in "Hi Bob, ready for the raid?" "Meet me at the north gate."; do
  await "$chat/bob.out" "text=\"$text\"" || chat_fail "bob sees ann's texts" "no message \"$text\""
done
kill -INT "$bob_pid"  # Ctrl-C: bob signs out and ends
finish "$bob_pid" || chat_fail "bob ends on Ctrl-C" "exit code $?"
grep -qF "signed-out code=2000" "$chat/bob.out" || chat_fail "bob ends on Ctrl-C" "no sign-out"
VORN_CHAT_ROLE=bob VORN_CHAT_DATA_DIR="$chat/bob" "$client" --to ann --say "On my way!" \
  >"$chat/bob2.out" || chat_fail "bob answers" "exit code $?"
await "$chat/ann.out" 'text="On my way!"' || chat_fail "ann sees bob's answer" "no message"
kill -TERM "$ann_pid"
finish "$ann_pid" || chat_fail "ann ends on SIGTERM" "exit code $?"
show_chat
kill -TERM "$chatd_pid"
finish "$chatd_pid" || fail "chat service ends on SIGTERM" "exit code $?"

# The whole client headless, from the boot scene to a chat in the login scene: logo, quality,
# remote configuration from a content host on loopback, version check, content update with a
# progress bar, code packages verified and loaded, login scene, chat login against the
# development chat service it starts, and a few messages with a second client (the chat client
# program). The launch screens go to build-demo/client-demo-pictures/ as PNG pictures, that
# folder emptied first.
rm -rf build-demo/client-demo-pictures
./build-demo/tools/clientdemo/vorn-client-demo --pictures build-demo/client-demo-pictures \
  --peer-client "$PWD/build-demo/tools/chatclient/vorn_chat_client" "$@" ||
  fail "whole client" "vorn-client-demo exited with $?"
echo "demo: every step showed what it should"
