#!/usr/bin/env bash
# The batch command on the 50 evaluation photographs beside the repository
# (../shared/data/grabcut, or the folder given): wall time of the whole batch
# on 1 and on 8 threads with every build on one thread, the same with the
# trees loaded from tree files, and the mean IoU of both scribble sets
# against the ground truth. Writes bench/results/batch.md. Not a test.
#   bench/batch.sh [DATASET] [THREADS...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
data="${1:-$root/../shared/data/grabcut}"
shift || true
threads=("$@")
[[ ${#threads[@]} -gt 0 ]] || threads=(1 8)
out="build/bench/batch"
result="bench/results/batch.md"

cmake --preset bench >/dev/null
cmake --build --preset bench --target bptseg_jar >/dev/null
jar="build/bench/java/bptseg-tools.jar"  # finds the library jar beside it

run() {  # run NAME ARGS...: prints the wall time in seconds, keeps the batch's report
    local name="$1"
    shift
    local start end
    start=$(date +%s.%N)
    java -cp "$jar" orvane.segment.tools.BatchCommand "$data/images" "$data/scribbles1" \
        "$data/scribbles2" "$out/$name" --truth "$data/gt" --engine-threads 1 --redo "$@" \
        >"$out/$name.report" 2>"$out/$name.log" || true
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

rm -rf "$out"
mkdir -p "$out"
{
    echo "| run | threads | wall s | speed-up |"
    echo "|---|---:|---:|---:|"
    base=""
    for t in "${threads[@]}"; do
        s=$(run "build-$t" --threads "$t")
        base="${base:-$s}"
        echo "| build every tree | $t | $s | $(awk -v a="$base" -v b="$s" 'BEGIN { printf "%.2fx", a / b }') |"
    done
    run "save" --threads "${threads[-1]}" --trees "$out/trees" >/dev/null
    for t in "${threads[@]}"; do
        s=$(run "load-$t" --threads "$t" --trees "$out/trees")
        echo "| load every tree | $t | $s | |"
    done
    echo
    echo "Mean scores (from the 1-thread run; every run gives the same masks):"
    echo
    sed -n 's/^\(scribbles[12]: .*\)$/- \1/p' "$out/build-${threads[0]}.report"
    tree_bytes=$(du -cb "$out"/trees/*.bpt | tail -1 | cut -f1)
    pixels=$(awk -F, 'NR > 1 && $2 == "scribbles1" { p += $3 * $4 } END { print p }' \
        "$out/build-${threads[0]}/summary.csv")
    echo "- tree files: $tree_bytes bytes for $pixels pixels ($(awk -v b="$tree_bytes" -v p="$pixels" 'BEGIN { printf "%.2f", b / p }') B/px)"
    for t in "${threads[@]}"; do
        if ! diff -rq "$out/build-${threads[0]}/scribbles1" "$out/build-$t/scribbles1" >/dev/null ||
            ! diff -rq "$out/build-${threads[0]}/scribbles1" "$out/load-$t/scribbles1" >/dev/null; then
            echo "- MASKS DIFFER between runs (threads $t)"
        fi
    done
} | tee "$result"
echo "bptseg: results in $result"
