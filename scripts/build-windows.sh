#!/usr/bin/env bash
# Cross-builds the 64-bit Windows QUELLOR.vst3 with mingw-w64 into build/windows.
# With --test it also builds the Windows host test and runs the Windows checks under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

run_tests=OFF
package_sets=(build windows)
if [ "${1:-}" = "--test" ]; then
    run_tests=ON
    package_sets+=(test)
fi

build=$source_dir/build/windows
deps=$build/deps
prefix=$deps/prefix
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake

scripts/deps.sh "${package_sets[@]}"

# Debian's JUCE sits in the multiarch folder, which CMake does not search when cross-compiling.
juce_dir=$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$')")

# apt-get runs against a private copy of this machine's own sources with deb-src added, so the
# machine's apt setup stays as it is.
apt_dir=$deps/apt
apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
    -qq)

prepare_private_apt()
{
    [ -d "$apt_dir/lists" ] && return
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : > "$apt_dir/sources.list"
    local one_line='/^[[:space:]]*deb[[:space:]]/{p;s/^([[:space:]]*)deb/\1deb-src/p}'
    [ -f /etc/apt/sources.list ] && sed -nE "$one_line" /etc/apt/sources.list > "$apt_dir/sources.list"
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -nE "$one_line" "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && sed -E '/^Types:/{/deb-src/!s/\<deb\>/deb deb-src/}' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
    done
    apt-get "${apt_opts[@]}" update
}

# Unpacks Debian's source package $1 into deps/src/$1 and prints the unpacked folder. Newest
# version first; one still listed but already gone from the archive falls back to the next.
fetch_source()
{
    local name=$1 version
    rm -rf "$deps/src/$name"
    mkdir -p "$deps/src/$name"
    for version in $(apt-cache "${apt_opts[@]}" showsrc --only-source "$name" | sed -n 's/^Version: //p' | sort -Vru); do
        if (cd "$deps/src/$name" && apt-get "${apt_opts[@]}" source --only-source "$name=$version" > /dev/null 2>&1); then
            find "$deps/src/$name" -mindepth 1 -maxdepth 1 -type d
            return
        fi
        rm -rf "${deps:?}/src/$name"/*
    done
    echo "Could not fetch the Debian source package $name" >&2
    return 1
}

# Builds a static MinGW library from $2 (a source folder) into the prefix with CMake.
build_static()
{
    local name=$1 src=$2
    shift 2
    cmake -S "$src" -B "$deps/build/$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" > /dev/null
    cmake --build "$deps/build/$name" --target install > /dev/null
}

# Debian's JUCE leaves out its bundled zlib, libpng and libjpeg. zlib is libz-mingw-w64-dev;
# libpng and libjpeg-turbo are built here from Debian's sources, once per build folder.
build_image_libraries()
{
    [ -f "$prefix/.image-libraries" ] && return
    prepare_private_apt

    build_static libpng "$(fetch_source libpng1.6)" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_USE_STATIC_LIBS=ON

    local jpeg_src
    jpeg_src=$(fetch_source libjpeg-turbo)
    build_static libjpeg-turbo "$jpeg_src" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # JUCE includes jpeglib.h with JPEG_INTERNALS defined, which pulls in jpegint.h.
    cp "$jpeg_src/jpegint.h" "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace after windows.h, so rpcndr.h's global boolean
    # must not stop C++ from declaring the namespace's own (C++ allows the same typedef twice).
    sed -i 's|^#ifndef __RPCNDR_H__|#if defined (__cplusplus) \|\| ! defined (__RPCNDR_H__)|' "$prefix/include/jconfig.h"
    grep -q '__cplusplus' "$prefix/include/jconfig.h"

    touch "$prefix/.image-libraries"
}

# The Windows host test is a GoogleTest program like the Linux one; Debian ships the sources.
build_googletest()
{
    [ -f "$prefix/.googletest" ] && return
    build_static googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    touch "$prefix/.googletest"
}

build_image_libraries
[ "$run_tests" = ON ] && build_googletest

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DJUCE_DIR="$juce_dir" \
    -DBUILD_TESTING="$run_tests" \
    -DQUELLOR_BUILD_BENCHMARKS=OFF
targets=(QUELLOR_VST3)
[ "$run_tests" = ON ] && targets+=(QUELLORHostTests)
cmake --build "$build" --target "${targets[@]}"
echo "Built $build/plugin/QUELLOR_artefacts/Release/VST3/QUELLOR.vst3"

[ "$run_tests" = ON ] || exit 0

# A Wine prefix of its own in the build folder, made once; the tests find it there too.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# wineboot finishes setting the prefix up in the background; a window opened before that is done
# cannot be read back from the screen.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    /usr/lib/wine/wine64 wineboot --init
    /usr/lib/wine/wineserver -w
fi

# The host tests leave their bundle's results here for the Linux build to compare with.
rm -rf "$build/host-results"

# Windows needs a display for JUCE's message window, so the tests run under Xvfb.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
/usr/lib/wine/wineserver -w
exit $status
