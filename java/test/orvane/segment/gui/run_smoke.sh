#!/usr/bin/env bash
# Runs the scribble tool's smoke test on a virtual display:
#   run_smoke.sh JAVA ARGS...   (the JUnit console command line)
# Exits 77, which CTest reports as skipped, when no virtual display can be started.
set -euo pipefail
for tool in xvfb-run Xvfb xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (scripts/install-deps.sh --test installs it)"
        exit 77
    fi
done
# A headless Java runtime cannot open windows at all.
java_home="$(dirname "$(dirname "$(readlink -f "$(command -v "$1")")")")"
if [[ ! -f "$java_home/lib/libawt_xawt.so" ]]; then
    echo "skipped: $java_home is a headless Java runtime (no lib/libawt_xawt.so)"
    exit 77
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$@"
