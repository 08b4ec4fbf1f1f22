#!/usr/bin/env bash
# Checks that a Windows DLL needs no DLL but the system's own, KERNEL32.dll and
# the C runtime every Windows carries (msvcrt.dll): the C++ runtime, libgcc and
# the thread library are linked into it, not taken from MinGW's DLLs
# (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll), which users do
# not have.
# Usage: check_dll_deps.sh <objdump> <dll>
set -euo pipefail
objdump_tool="$1"
library="$2"
needed="$("$objdump_tool" -p "$library" | awk '$1 == "DLL" && $2 == "Name:" { print $3 }' | sort -u)"
status=0
if [[ -z "$needed" ]]; then
    echo "$library: objdump lists no imported DLL (not a DLL?)" >&2
    status=1
fi
if grep -Eiv '^(kernel32|msvcrt)\.dll$' <<<"$needed" | grep -q .; then
    echo "$library needs more than the system's DLLs:" $needed >&2
    status=1
fi
[[ $status -eq 0 ]] && echo "$library needs: $(echo $needed)"
exit $status
