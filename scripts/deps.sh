#!/usr/bin/env bash
# Installs the Debian packages of the named sets. Safe to run again.
# Usage: scripts/deps.sh SET...
#   build       the Release plug-in (JUCE's own package brings the -dev packages its Linux build links;
#               make is how GCC runs the link-time optimisation's jobs in parallel)
#   test        the tests and benchmarks, and the window tests on Xvfb
#   sanitizers  the clang builds with sanitizers and the fuzzer (llvm gives their reports function names)
#   windows     the mingw-w64 cross-build, the sources of its image libraries, and Wine to test it
set -euo pipefail

packages=()
for set in "$@"; do
    case $set in
        build)      packages+=(juce-modules-source cmake ninja-build g++ pkg-config make) ;;
        test)       packages+=(libgtest-dev libgmock-dev libbenchmark-dev
                               xvfb xauth libx11-dev libxtst-dev openbox xdotool imagemagick fonts-dejavu-core) ;;
        sanitizers) packages+=(clang libclang-rt-14-dev llvm) ;;
        windows)    packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev wine64) ;;
        *)          echo "scripts/deps.sh: unknown package set '$set' (build, test, sanitizers, windows)" >&2
                    exit 2 ;;
    esac
done

if [ ${#packages[@]} -eq 0 ]; then
    echo "Usage: scripts/deps.sh SET... (build, test, sanitizers, windows)" >&2
    exit 2
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    # Only what each set names and its dependencies: recommended packages are not needed here.
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
