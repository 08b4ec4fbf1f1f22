#!/usr/bin/env bash
# Measures the progress and cancellation of init through the Java API on a
# photo resampled to 12 MP (or the size given): cancellation latency, the cost
# of a progress listener, and the scribble tool's time to its first mask.
# Writes bench/results/progress.md. Not a test: nothing here is asserted.
#   bench/progress.sh [PHOTO] [MEGAPIXELS] [REPEAT]
# With --slow, measures the exact build on the slow-regime set generated from
# the photo (the photo itself, one flat colour, crushed shadows, blown
# highlights and a dark background, each with noise, at every size given):
# the longest time without a progress call, how the fraction and the time
# left follow the build, and the latency of stops at random moments. Puts its
# section, named by LABEL, into bench/results/progress.md.
#   bench/progress.sh --slow [PHOTO] [SIZES] [TRIALS] [LABEL]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
slow=0
if [[ "${1:-}" == "--slow" ]]; then
    slow=1
    shift
fi
photo="${1:-samples/coffee.png}"
megapixels="${2:-12}"
repeat="${3:-3}"
cmake --preset bench >/dev/null
cmake --build --preset bench --target bptseg_jar
jar="build/bench/java/bptseg.jar:build/bench/java/bptseg-tools.jar"
classes="build/bench/bench-java"
mkdir -p "$classes"
javac -d "$classes" -cp "$jar" bench/java/orvane/segment/bench/ProgressBench.java
# A 12 MP build takes several GB: never two heavy runs at once on a shared machine.
if ((slow)); then
    flock /tmp/bptseg-heavy.lock java -Xmx3g -cp "$jar:$classes" orvane.segment.bench.ProgressBench \
        --slow "$photo" bench/results/progress.md "${4:-current}" "${2:-0.25,0.5,1}" "${3:-6}"
    exit 0
fi
flock /tmp/bptseg-heavy.lock java -Xmx2g -cp "$jar:$classes" orvane.segment.bench.ProgressBench \
    "$photo" bench/results/progress.md "$megapixels" "$repeat"
