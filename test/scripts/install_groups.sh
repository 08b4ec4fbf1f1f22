#!/usr/bin/env bash
# What each launcher command asks scripts/install-deps.sh to install: the launcher
# is run from a copy whose install-deps.sh only records its arguments, and the real
# script lists the packages of those arguments.
#   install_groups.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$source_dir/bptseg" "$work/bptseg"
cat >"$work/scripts/install-deps.sh" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >"$(dirname "$0")/asked"
exit 1
FAKE
chmod +x "$work/scripts/install-deps.sh"

failed=0
# command | packages it must get | packages it must not get
while IFS='|' read -r command wanted unwanted; do
    rm -f "$work/scripts/asked"
    "$work/bptseg" $command >/dev/null 2>&1 || true
    if [[ ! -f "$work/scripts/asked" ]]; then
        echo "FAIL: ./bptseg $command did not run install-deps.sh"
        failed=1
        continue
    fi
    asked="$(cat "$work/scripts/asked")"
    packages=" $("$source_dir/scripts/install-deps.sh" --list $asked | tr '\n' ' ') "
    for p in $wanted; do
        [[ "$packages" == *" $p "* ]] ||
            { echo "FAIL: ./bptseg $command (install-deps.sh $asked) lacks $p"; failed=1; }
    done
    for p in $unwanted; do
        [[ "$packages" != *" $p "* ]] ||
            { echo "FAIL: ./bptseg $command (install-deps.sh $asked) installs $p"; failed=1; }
    done
    echo "./bptseg $command: install-deps.sh $asked:$packages"
done <<'TABLE'
demo|g++ cmake openjdk-17-jdk-headless|g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user xvfb
test|g++ junit5 libgtest-dev xvfb xauth|g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user wine64 g++-mingw-w64-x86-64-posix
segment x|g++ openjdk-17-jdk-headless|g++-aarch64-linux-gnu qemu-user xvfb
TABLE

# Packaging and CI still build and check the aarch64 library.
cross=" $("$source_dir/scripts/install-deps.sh" --list --cross | tr '\n' ' ') "
for p in g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user; do
    [[ "$cross" == *" $p "* ]] || { echo "FAIL: install-deps.sh --cross lacks $p"; failed=1; }
done
grep -q 'install-deps.sh .*--cross' "$source_dir/.ci/run" ||
    { echo "FAIL: .ci/run does not install the cross toolchain"; failed=1; }
grep -q 'BPTSEG_AARCH64=ON' "$source_dir/.ci/run" ||
    { echo "FAIL: .ci/run does not require the aarch64 build"; failed=1; }
# CI builds the Windows library and runs it under wine where it can; no launcher
# command installs MinGW-w64 or wine (a gigabyte).
windows=" $("$source_dir/scripts/install-deps.sh" --list --windows | tr '\n' ' ') "
for p in g++-mingw-w64-x86-64-posix wine64; do
    [[ "$windows" == *" $p "* ]] || { echo "FAIL: install-deps.sh --windows lacks $p"; failed=1; }
done
grep -q 'install-deps.sh --windows' "$source_dir/.ci/run" ||
    { echo "FAIL: .ci/run does not install the Windows toolchain"; failed=1; }
exit $failed
