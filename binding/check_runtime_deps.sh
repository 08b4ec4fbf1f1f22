#!/usr/bin/env bash
# Checks that a shared library needs nothing at run time but the C library:
# no libstdc++ or libgcc_s among its needed libraries and no symbol versions of
# theirs (GLIBCXX, CXXABI, GCC) among its dynamic symbols, and no glibc symbol
# version newer than the baseline the documentation promises.
# Usage: check_runtime_deps.sh <objdump> <library> <newest allowed glibc, e.g. 2.35>
set -euo pipefail
objdump_tool="$1"
library="$2"
baseline="$3"
status=0
needed="$("$objdump_tool" -p "$library" | awk '$1 == "NEEDED" { print $2 }')"
if grep -Ev '^(libc|libm|ld-linux[-a-z0-9_]*)\.so(\.[0-9]+)*$' <<<"$needed" | grep -q .; then
    echo "$library needs more than glibc:" $needed >&2
    status=1
fi
symbols="$("$objdump_tool" -T "$library")"
if grep -E 'GLIBCXX|CXXABI|GCC_[0-9]' <<<"$symbols" >&2; then
    echo "$library refers to the C++ runtime's symbols (above)" >&2
    status=1
fi
glibc="$(grep -oE 'GLIBC_[0-9]+(\.[0-9]+)*' <<<"$symbols" | sort -uV | tail -n 1 || true)"
newest="${glibc#GLIBC_}"
if [[ -n "$newest" && "$(printf '%s\n' "$baseline" "$newest" | sort -V | tail -n 1)" != "$baseline" ]]; then
    echo "$library needs glibc $newest, newer than the baseline $baseline:" >&2
    grep -E "GLIBC_$newest[^.0-9]" <<<"$symbols" >&2
    status=1
fi
[[ $status -eq 0 ]] && echo "$library needs: $(echo $needed); newest symbol version ${glibc:-none}"
exit $status
