#!/usr/bin/env bash
# Fails when a file includes a layer above its own. Calls go downward only: a lower layer that
# must hear from a higher one offers a callback, an interface or an event instead.
# Tests may also include the test peers in tools/; tools/ and bench/ may include anything.
set -uo pipefail
cd "$(dirname "$0")/.."

# Layer of a project path (a file, or an include path as written).
layer_of() {
    case "$1" in
        engine/*) echo engine ;;
        runtime/*) echo runtime ;;
        platform/*) echo platform ;;
        launcher/*) echo launcher ;;
        chat/foundation/*) echo chat/foundation ;;
        chat/protocol/* | client/* | api/*) echo chat/protocol ;;
        chat/connection/*) echo chat/connection ;;
        chat/data/*) echo chat/data ;;
        chat/sdk/*) echo chat/sdk ;;
        ui/*) echo ui ;;
        tools/*) echo tools ;;
        bench/*) echo bench ;;
        *) echo "" ;;
    esac
}

# The layers a layer may include, itself first.
allowed_for() {
    case "$1" in
        engine) echo "engine" ;;
        runtime) echo "runtime engine" ;;
        platform) echo "platform runtime engine" ;;
        launcher) echo "launcher platform runtime engine" ;;
        chat/foundation) echo "chat/foundation runtime engine" ;;
        chat/protocol) echo "chat/protocol chat/foundation runtime engine" ;;
        chat/connection) echo "chat/connection chat/protocol chat/foundation runtime engine" ;;
        chat/data) echo "chat/data chat/connection chat/protocol chat/foundation runtime engine" ;;
        chat/sdk) echo "chat/sdk chat/data chat/connection chat/protocol chat/foundation runtime engine" ;;
        ui) echo "ui runtime engine" ;;
        *) echo "*" ;;
    esac
}

status=0
while IFS= read -r file; do
    from=$(layer_of "$file")
    allowed=$(allowed_for "$from")
    [ "$allowed" = "*" ] && continue
    case "$file" in */tests/*) allowed="$allowed tools" ;; esac
    while IFS= read -r line; do
        inc=${line#*\"}
        inc=${inc%%\"*}
        to=$(layer_of "$inc")
        [ -z "$to" ] && continue
        case " $allowed " in
            *" $to "*) ;;
            *) echo "check-layers: $file includes \"$inc\" ($from may not include $to)"; status=1 ;;
        esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(git ls-files -co --exclude-standard '*.h' '*.cpp' '*.hpp' '*.cc')
exit $status
