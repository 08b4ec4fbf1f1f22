#!/usr/bin/env bash
# Runs the scribble tool's smoke test on a virtual display:
#   run_smoke.sh JAVA ARGS...   (the JUnit console command line)
# Exits 77, which CTest reports as skipped, when no virtual display can be started.
set -euo pipefail
for tool in xvfb-run Xvfb xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$@"
