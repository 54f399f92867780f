#!/usr/bin/env bash
# Fresh machine to installed plug-in: packages, Release build, QUELLOR.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DBUILD_TESTING=OFF -DQUELLOR_BUILD_BENCHMARKS=OFF
cmake --build build/release --target QUELLOR_VST3

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/QUELLOR.vst3"
cp -r build/release/plugin/QUELLOR_artefacts/Release/VST3/QUELLOR.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/QUELLOR.vst3"
