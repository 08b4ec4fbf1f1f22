#!/usr/bin/env bash
# Checks that the usage example of ProgressiveSegmenter renders as written in
# the generated javadoc: one statement a line, indented, nothing run together
# by a reflowed comment.
#   check_javadoc_example.sh JAVADOC_DIR
set -euo pipefail
page="$1/orvane/segment/algorithm/ProgressiveSegmenter.html"
example="$(sed -n '/try (ProgressiveSegmenter seg/,/<\/pre>/p' "$page")"
if [[ -z "$example" ]]; then
    echo "FAIL: no usage example in $page"
    exit 1
fi
echo "$example"
failed=0
while IFS= read -r line; do
    grep -qxF -- "$line" <<<"$example" || { echo "FAIL: missing line: '$line'"; failed=1; }
done <<'LINES'
     seg.init(rgb, width, height, new ProgressiveSegmenter.Listener() {
         public boolean progress(ProgressiveSegmenter.Tree tree, double done) {
             showProgress(tree, done);
             return true;
         }
         public void ready(ProgressiveSegmenter.Tree tree) {
             askForMaskAgain();
     });
 }
LINES
if grep -q '} *public\|; *}' <<<"$example"; then
    echo "FAIL: statements run together"
    failed=1
fi
exit $failed
