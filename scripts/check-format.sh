#!/usr/bin/env bash
# Checks that every C++ and Java source is formatted with the repository's
# .clang-format; lists the files that are not and exits 1. With --fix, formats
# them in place instead.
# The formatter's output depends on its version: version 14 is the reference
# (scripts/install-deps.sh --format installs it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then
        formatter="$candidate"
        break
    fi
done
if [[ -z "$formatter" ]]; then
    echo "check-format: clang-format not found (scripts/install-deps.sh --format installs it)" >&2
    exit 1
fi
version="$("$formatter" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')"
if [[ "$version" != 14 ]]; then
    echo "check-format: $formatter is version $version; the reference is 14" >&2
    exit 1
fi

# The sources git knows of (a clean clone has nothing else); without git, the
# source folders themselves. Build folders are never read.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.java')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o \
        -name '*.java' \) -type f -print | sed 's|^\./||' | sort)
fi
if [[ ${#files[@]} -eq 0 ]]; then
    echo "check-format: no sources found" >&2
    exit 1
fi

if [[ "${1:-}" == --fix ]]; then
    "$formatter" -i --style=file "${files[@]}"
    exit 0
fi

unformatted=()
for f in "${files[@]}"; do
    if ! "$formatter" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
        unformatted+=("$f")
    fi
done
if [[ ${#unformatted[@]} -gt 0 ]]; then
    echo "check-format: ${#unformatted[@]} file(s) differ from .clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "check-format: run scripts/check-format.sh --fix (clang-format 14) and commit" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
