#!/usr/bin/env bash
# Checks that a shared library exports exactly the expected symbols.
# Usage: check_exports.sh <nm> <library> <symbol>...
set -euo pipefail
nm_tool="$1"
library="$2"
shift 2
expected="$(printf '%s\n' "$@" | sort)"
actual="$("$nm_tool" -D --defined-only "$library" | awk '$2 != "A" { print $3 }' | sort)"
if [[ "$actual" != "$expected" ]]; then
    echo "exported symbols of $library differ from the expected ones" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    exit 1
fi
echo "$library exports exactly: $(echo $actual)"
