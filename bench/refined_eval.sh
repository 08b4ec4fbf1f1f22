#!/usr/bin/env bash
# The refined query against the exact one on the 50 evaluation photographs
# beside the repository (../shared/data/grabcut, or the folder given), with
# its settings chosen by 5-fold cross-validation over a small grid (see
# bench/refined_eval.cpp). Writes bench/results/refined.md. Not a test; takes
# a few minutes on 4 threads.
#   bench/refined_eval.sh [DATASET]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
data="${1:-$root/../shared/data/grabcut}"
cmake --preset bench >/dev/null
cmake --build --preset bench --target bptseg-refined-eval >/dev/null
build/bench/bench/bptseg-refined-eval --data "$data" --out bench/results/refined.md --workers 4 \
    >/dev/null
echo "bptseg: results in bench/results/refined.md"
