#!/usr/bin/env bash
# Builds the optimised benchmark preset, runs the native phase benchmark and
# then the same images through the Java binding. Writes bench/results/:
# bench.md and bench.csv (native), java.md and java.csv (through JNI).
# Extra arguments go to the native benchmark (e.g. --sizes 0.25,1 --repeat 5).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
out="bench/results"
cases="build/bench/cases"

cmake --preset bench >/dev/null
cmake --build --preset bench --target bptseg-bench bptseg_jar
build/bench/bench/bptseg-bench --out "$out" --cases "$cases" "$@"

# The Java side uses the jar of the same optimised build, so the difference
# to the native figures is the binding's own cost.
jar="build/bench/java/bptseg.jar"
classes="build/bench/bench-java"
mkdir -p "$classes"
javac -d "$classes" -cp "$jar" bench/java/orvane/segment/bench/JniBench.java
java -cp "$jar:$classes" orvane.segment.bench.JniBench "$cases" "$out"
rm -rf "$cases"
echo "bptseg: results in $out/ (bench.md, bench.csv, java.md, java.csv)"
