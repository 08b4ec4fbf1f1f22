#!/usr/bin/env bash
# Installs the artifacts into a fresh local Maven repository and uses them as
# a consumer would: compiles and runs a small program with nothing but the
# repository's library jar on its class path, and runs the tools jar from the
# repository. Checks the layout, the metadata (merged with a version already
# listed) and that the pom inside the jar is the one beside it.
# Usage: run_consumer.sh <cmake> <build dir> <java bin dir> <version> <work dir> <samples>
set -euo pipefail
cmake_tool="$1" build="$2" bin="$3" version="$4" work="$5" samples="$6"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "consumer test: $*" >&2; exit 1; }

rm -rf "$work"
repo="$work/repository"
lib_dir="$repo/orvane/segment/bptseg/$version"
tools_dir="$repo/orvane/segment/bptseg-tools/$version"
# A version installed before stays listed.
mkdir -p "$repo/orvane/segment/bptseg"
cat >"$repo/orvane/segment/bptseg/maven-metadata-local.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<metadata>
  <groupId>orvane.segment</groupId>
  <artifactId>bptseg</artifactId>
  <versioning>
    <release>0.0.1</release>
    <versions>
      <version>0.0.1</version>
    </versions>
    <lastUpdated>20200101000000</lastUpdated>
  </versioning>
</metadata>
XML
"$cmake_tool" --install "$build" --component maven --prefix "$repo" >/dev/null

for f in "$lib_dir/bptseg-$version.jar" "$lib_dir/bptseg-$version.pom" \
    "$lib_dir/bptseg-$version-sources.jar" "$lib_dir/bptseg-$version-javadoc.jar" \
    "$tools_dir/bptseg-tools-$version.jar" "$tools_dir/bptseg-tools-$version.pom"; do
    [[ -f "$f" ]] || fail "missing $f"
done
metadata="$repo/orvane/segment/bptseg/maven-metadata-local.xml"
grep -q "<version>0.0.1</version>" "$metadata" || fail "the earlier version was dropped: $(cat "$metadata")"
grep -q "<version>$version</version>" "$metadata" || fail "$version not listed: $(cat "$metadata")"
grep -q "<release>$version</release>" "$metadata" || fail "$version not the release: $(cat "$metadata")"
grep -q "<artifactId>bptseg-tools</artifactId>" "$repo/orvane/segment/bptseg-tools/maven-metadata-local.xml" ||
    fail "no metadata for bptseg-tools"

jar="$lib_dir/bptseg-$version.jar"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && "$bin/jar" xf "$jar" META-INF/maven/orvane.segment/bptseg/pom.xml)
cmp -s "$work/unpacked/META-INF/maven/orvane.segment/bptseg/pom.xml" "$lib_dir/bptseg-$version.pom" ||
    fail "the pom inside the jar differs from the one beside it"

# The library jar holds the library alone: its package, both natives, the pom and manifest.
entries="$("$bin/jar" tf "$jar")"
stray="$(grep -E '\.class$' <<<"$entries" | grep -v '^orvane/segment/algorithm/[^/]*\.class$' || true)"
[[ -z "$stray" ]] || fail "classes outside orvane.segment.algorithm in the library jar: $stray"
for entry in orvane/segment/algorithm/BptSegmenter.class orvane/segment/algorithm/NativeLoader.class \
    "native/linux-x86-64/libbptseg-$version.so" "native/linux-aarch64/libbptseg-$version.so" \
    META-INF/maven/orvane.segment/bptseg/pom.properties; do
    grep -qx "$entry" <<<"$entries" || fail "$entry missing from the library jar"
done
(cd "$work/unpacked" && "$bin/jar" xf "$jar" META-INF/MANIFEST.MF)
for attribute in "Automatic-Module-Name: orvane.segment" "Implementation-Title: bptseg" \
    "Implementation-Version: $version"; do
    grep -q "^$attribute"$'\r'"\?\$" "$work/unpacked/META-INF/MANIFEST.MF" ||
        fail "the manifest lacks $attribute"
done
"$bin/jar" tf "$lib_dir/bptseg-$version-sources.jar" | grep -qx orvane/segment/algorithm/BptSegmenter.java ||
    fail "the sources jar lacks BptSegmenter.java"
"$bin/jar" tf "$lib_dir/bptseg-$version-javadoc.jar" |
    grep -qx orvane/segment/algorithm/BptSegmenter.html || fail "the javadoc jar lacks BptSegmenter"

mkdir -p "$work/classes" "$work/extract" "$work/no-libraries"
"$bin/javac" -d "$work/classes" -cp "$jar" "$here/Consumer.java"
output="$(env -u LD_LIBRARY_PATH "$bin/java" -Djava.library.path="$work/no-libraries" \
    -Dbptseg.library.tmpdir="$work/extract" -cp "$jar:$work/classes" Consumer)"
echo "$output"
grep -qx "bptseg $version loaded: true" <<<"$output" || fail "wrong version or not loaded"
grep -q "^from the jar's /native/linux-" <<<"$output" || fail "not loaded from the jar"
grep -qx "foreground 1536 background 1536 undecided 0 left-top 1 right-bottom 2" <<<"$output" ||
    fail "unexpected segmentation"
extracted="$(ls -A "$work/extract")"
[[ "$extracted" =~ ^libbptseg-$version-[0-9a-f]{16}\.so$ ]] ||
    fail "not one copy named by version and contents extracted: $extracted"

# On the module path the jar is the automatic module orvane.segment, and the
# loader still finds its native library.
modular="$(env -u LD_LIBRARY_PATH "$bin/java" -Djava.library.path="$work/no-libraries" \
    -Dbptseg.library.tmpdir="$work/extract" --module-path "$jar" --add-modules orvane.segment \
    -cp "$work/classes" Consumer)"
grep -qx "foreground 1536 background 1536 undecided 0 left-top 1 right-bottom 2" <<<"$modular" ||
    fail "unexpected segmentation on the module path: $modular"
"$bin/java" --module-path "$jar" --describe-module orvane.segment | grep -q "^orvane.segment@$version " ||
    fail "the jar is not the module orvane.segment@$version"

# The tools jar finds the library jar through its Class-Path, in the repository layout.
env -u LD_LIBRARY_PATH "$bin/java" -Djava.library.path="$work/no-libraries" \
    -Dbptseg.library.tmpdir="$work/extract" -Djava.awt.headless=true \
    -jar "$tools_dir/bptseg-tools-$version.jar" "$samples/coffee.png" \
    "$samples/coffee-scribbles.png" -o "$work/out"
[[ -s "$work/out/coffee-scribbles-mask.png" ]] || fail "the tools jar wrote no mask"
# Every run since the first loaded the copy the first extracted.
[[ "$(ls -A "$work/extract")" == "$extracted" ]] || fail "later runs extracted again: $(ls -A "$work/extract")"
echo "consumer test: the installed artifacts work"
