#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

# The Windows bundle from the same sources, cross-built and checked under Wine. It goes first:
# the Linux host tests compare with the results it leaves.
scripts/build-windows.sh --test

cmake -S . -B build/test -G Ninja -DBUILD_TESTING=ON -DQUELLOR_COMPARE_WITH="$PWD/build/windows/host-results"
cmake --build build/test
# Editor windows need an X display; without one the tests get a virtual one.
run_ctest=(ctest --test-dir build/test --output-on-failure -j "$(nproc)")
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run_ctest[@]}"
else
    "${run_ctest[@]}"
fi
