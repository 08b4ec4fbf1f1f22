#!/usr/bin/env bash
# Checks what a shipped native library exports: every exported name must match
# the allowed pattern (an extended regular expression over the whole name), and
# every required name must be among them. The names come from nm -D for an ELF
# shared library and from the export table that objdump -p prints for a
# Windows DLL (a DLL built against the wrong jni_md.h builds without a warning
# but exports no JNI method at all).
# Usage: check_exports.sh <nm, or objdump for a .dll> <library> <allowed-regex> <required-name>...
set -euo pipefail
tool="$1"
library="$2"
allowed="$3"
shift 3
exported_names() {
    if [[ "$library" == *.dll ]]; then
        # The names follow the "[Ordinal/Name Pointer] Table" heading, one a
        # line as "[ n] name" (some objdumps put the hint before the name).
        "$tool" -p "$library" |
            awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
                 table && /^[[:space:]]*\[/ { print $NF; next }
                 table { table = 0 }'
    else
        "$tool" -D --defined-only "$library" | awk '$2 != "A" { print $3 }'
    fi
}
actual="$(exported_names | sort)"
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
