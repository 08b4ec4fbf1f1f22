#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need and this machine
# lacks. Safe to run again: it does nothing when everything is present.
set -euo pipefail

# What building the library, the jars and the tests needs: enough for the demo and
# the tools. The groups below add what only some commands use; several may be given.
#   --test    the test command: a virtual display for the desktop tool's smoke test
#   --cross   packaging and CI: the jar also carries the library for Linux aarch64,
#             cross-built here and checked under user-mode emulation. Without them
#             the build makes the jar for this machine's processor only.
#   --windows packaging and CI: the jar also carries the library for Windows x86-64,
#             cross-built with MinGW-w64 and tested under wine (about 1.1 GB). Where
#             they cannot be installed the jar goes without it.
#   --list    print the packages the other arguments ask for, install nothing
packages=(g++ cmake make openjdk-17-jdk-headless libgtest-dev googletest junit5 libpng-dev)
cross_packages=(g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user)
windows_packages=(g++-mingw-w64-x86-64-posix wine64)
list=false
for group in "$@"; do
    case "$group" in
        --test) packages+=(xvfb xauth) ;;
        --cross) packages+=("${cross_packages[@]}") ;;
        --windows) packages+=("${windows_packages[@]}") ;;
        --list) list=true ;;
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
        *)
            echo "install-deps: unknown group '$group'" >&2
            exit 2
            ;;
    esac
done
if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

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
        [[ " ${cross_packages[*]} ${windows_packages[*]} " == *" $p "* ]] || exit 1
    done
    echo "bptseg: going on without them: the jar gets only the libraries this machine can build" >&2
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" ||
    { "${apt_get[@]}" update && "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"; }
