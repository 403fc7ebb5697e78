#!/usr/bin/env bash
# Fails on a C++ file that does not follow .clang-format. One pinned clang-format version,
# since versions differ in what they produce. `--fix` rewrites the files instead.
set -uo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-16
mapfile -t files < <(git ls-files -co --exclude-standard '*.h' '*.cpp' '*.hpp' '*.cc')
if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi
if ! out=$("$formatter" --dry-run -Werror "${files[@]}" 2>&1); then
    echo "$out" | grep -E '^[^ ].*: error:' | sed -E 's/:[0-9]+:[0-9]+: error:.*//' | sort -u |
        sed 's/^/check-format: not formatted: /'
    echo "check-format: run ./scripts/check-format.sh --fix"
    exit 1
fi
