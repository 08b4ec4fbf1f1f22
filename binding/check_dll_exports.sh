#!/usr/bin/env bash
# Checks what a Windows DLL exports: every name of its export table must match
# the allowed pattern (an extended regular expression over the whole name), and
# every required name must be among them. A DLL built against the wrong
# jni_md.h builds without a warning but exports no JNI method at all.
# Usage: check_dll_exports.sh <objdump> <dll> <allowed-regex> <required-name>...
set -euo pipefail
objdump_tool="$1"
library="$2"
allowed="$3"
shift 3
# The names follow the "[Ordinal/Name Pointer] Table" heading of objdump -p,
# one a line as "[ n] name" (some objdumps put the hint before the name).
actual="$("$objdump_tool" -p "$library" |
    awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
         table && /^[[:space:]]*\[/ { print $NF; next }
         table { table = 0 }' | sort)"
status=0
unexpected="$(grep -Ev "^($allowed)\$" <<<"$actual" || true)"
if [[ -n "$unexpected" ]]; then
    echo "$library exports names outside ^($allowed)\$:" >&2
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
