#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need and this machine
# lacks. Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(g++ cmake make openjdk-17-jdk-headless libgtest-dev googletest junit5 libpng-dev xvfb xauth)
# The jar also carries the library for Linux aarch64, cross-built here and
# checked under user-mode emulation. Without them the build makes the jar for
# this machine's processor only, so a user who cannot install them can still
# build and try the library.
cross_packages=(g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user)
packages+=("${cross_packages[@]}")
case "${1:-}" in
    --bench) packages+=(linux-perf) ;;
    # The fuzz targets need clang with its sanitizer and libFuzzer runtimes.
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    # The format check of CI compares against clang-format 14's output.
    --format) packages+=(clang-format-14) ;;
    # The cluster test starts a one-node Slurm of its own (test/cluster/).
    --slurm) packages+=(slurm-wlm munge) ;;
    # A headless JDK cannot open windows; the desktop tool needs the full runtime.
    --gui)
        java_home="$(dirname "$(dirname "$(readlink -f "$(command -v java || echo /nonexistent)")")")"
        [[ -f "$java_home/lib/libawt_xawt.so" ]] || packages+=(openjdk-17-jre)
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# A JDK from elsewhere (javac on PATH) serves as well as Debian's.
if command -v javac >/dev/null 2>&1; then
    filtered=()
    for p in "${missing[@]}"; do
        [[ "$p" == openjdk-17-jdk-headless ]] || filtered+=("$p")
    done
    missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "bptseg: installing missing packages: ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then
    apt_get=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
    apt_get=(sudo apt-get)
else
    echo "bptseg: please install as root: apt-get install ${missing[*]}" >&2
    for p in "${missing[@]}"; do
        [[ " ${cross_packages[*]} " == *" $p "* ]] || exit 1
    done
    echo "bptseg: going on without them: the jar gets this processor's library only" >&2
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" ||
    { "${apt_get[@]}" update && "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"; }
