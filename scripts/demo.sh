#!/usr/bin/env bash
# Installs what is missing, builds the demos (Release, no sanitizers) into build-demo/ and runs
# them: the timer demo scene, headless in real time, for about 15 seconds; then two chat clients
# against the development chat service; then the whole client (see below). Each step's lines
# are checked: the exit code is 0 when every step showed what it should, else 1, after a line
# that names the step. Every program started here has ended when the script ends, Ctrl-C
# included, and every file they write stays inside build-demo/.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
Usage: scripts/demo.sh [--verbose]

Installs the missing Debian packages, builds the demos (Release, no sanitizers) into build-demo/
and runs them: the timer demo scene and the platform SDK (about 15 s), two chat clients against
the development chat service, then the whole client headless from its boot scene to a chat,
whose launch screens go to build-demo/client-demo-pictures/ as PNG pictures (emptied first).
The programs' data, logs and console files go to build-demo/run/ (emptied first, kept after).
Ctrl-C ends the run; every program it started has ended when the script ends.

  --verbose   the demos also print the whole engine console
  --help      this text

Exit status: 0 when every step showed what it should, 1 after a line that names the step that
did not, 2 for a wrong command line, 130 after Ctrl-C.
USAGE
}
passed=()
for arg in "$@"; do
  case "$arg" in
    -h | --help) usage; exit 0 ;;
    --verbose) passed+=(--verbose) ;;
    -*) echo "demo.sh: unknown option ${arg%%=*} (see --help)" >&2; exit 2 ;;
    *) echo "demo.sh: unexpected argument $arg (see --help)" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh
# One compile job per core, but no more than the free memory holds: a build without sanitizers
# still takes about a gigabyte per job for the protocol code.
jobs=$(nproc)
mem_jobs=$(awk '/^MemAvailable:/ { print int($2 / 1000000) }' /proc/meminfo)
[ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
[ "$jobs" -lt 1 ] && jobs=1
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_SANITIZE=OFF \
  -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build-demo --target vorn_demo chatd vorn_chat_client vorn_client_demo -j "$jobs"

# What the programs write: app folders (XDG_DATA_HOME), temporary folders (TMPDIR), the chat
# clients' data folders and every program's console capture.
work="$PWD/build-demo/run"
rm -rf "$work"
mkdir -p "$work/data" "$work/tmp"
export XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"

# Programs started in the background, each by its own process id (never a subshell), so that
# signals reach them and an interrupt is heard at once (the script waits for them with `wait`,
# which a trapped signal ends); on the way out, whatever still runs gets SIGTERM, then SIGKILL
# after 20 s.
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
trap 'end_started' EXIT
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
# Runs the program to its end in the background, as above; its exit code.
run() {
  "$@" &
  started+=("$!")
  finish "$!"
}

run ./build-demo/tools/demo/vorn_demo "${passed[@]}" ||
  fail "timer demo and platform" "vorn_demo exited with $?"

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
VORN_CHAT_ROLE=bob VORN_CHAT_DATA_DIR="$chat/bob" run "$client" --to ann --say "On my way!" \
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
run ./build-demo/tools/clientdemo/vorn-client-demo --pictures build-demo/client-demo-pictures \
  --peer-client "$PWD/build-demo/tools/chatclient/vorn_chat_client" "${passed[@]}" ||
  fail "whole client" "vorn-client-demo exited with $?"
echo "demo: every step showed what it should"
