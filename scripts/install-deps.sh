#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need and this machine
# lacks. Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(g++ cmake make openjdk-17-jdk-headless libgtest-dev googletest junit5 libpng-dev xvfb xauth)
# The jar also carries the library for Linux aarch64, cross-built here and
# checked under user-mode emulation.
packages+=(g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user)
case "${1:-}" in
    --bench) packages+=(linux-perf) ;;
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
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" ||
    { "${apt_get[@]}" update && "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"; }
