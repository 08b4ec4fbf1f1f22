#!/usr/bin/env bash
# Checks what a shared library exports: every defined dynamic symbol must match
# the allowed pattern (an extended regular expression over the whole name), and
# every required symbol must be among them.
# Usage: check_exports.sh <nm> <library> <allowed-regex> <required-symbol>...
set -euo pipefail
nm_tool="$1"
library="$2"
allowed="$3"
shift 3
actual="$("$nm_tool" -D --defined-only "$library" | awk '$2 != "A" { print $3 }' | sort)"
status=0
unexpected="$(grep -Ev "^($allowed)\$" <<<"$actual" || true)"
if [[ -n "$unexpected" ]]; then
    echo "$library exports symbols outside ^($allowed)\$:" >&2
    echo "$unexpected" >&2
    status=1
fi
for symbol in "$@"; do
    if ! grep -qx -- "$symbol" <<<"$actual"; then
        echo "$library does not export $symbol" >&2
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "$library exports: $(echo $actual)"
exit $status
