#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

cmake -S . -B build/test -G Ninja -DBUILD_TESTING=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"

# The Windows bundle from the same sources, cross-built and checked under Wine.
scripts/build-windows.sh --test
