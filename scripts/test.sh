#!/usr/bin/env bash
# Builds everything and runs every test, then the sanitizer builds and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build test sanitizers windows

# Editor windows need an X display; without one the tests get a virtual one.
with_display() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}

# Every stage's CTest summary lands here too, for one count at the end.
mkdir -p build
summaries=build/test-summaries.log
: > "$summaries"
counted() {
    "$@" 2>&1 | tee -a "$summaries"
}

# The Windows bundle from the same sources, cross-built and checked under Wine. It goes first:
# the Linux host tests compare with the results it leaves.
counted scripts/build-windows.sh --test

cmake -S . -B build/test -G Ninja -DBUILD_TESTING=ON -DQUELLOR_COMPARE_WITH="$PWD/build/windows/host-results"
cmake --build build/test
counted with_display ctest --test-dir build/test --output-on-failure -j "$(nproc)"

# The unit tests once more in Debug, where JUCE's assertions are live and fail the test that hits one.
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DQUELLOR_BUILD_BENCHMARKS=OFF
cmake --build build/debug --target QUELLORTests
counted with_display ctest --test-dir build/debug --output-on-failure -j "$(nproc)" -L unit

# Sanitizer builds, optimised but with debug information; the bundle the host tests load is
# instrumented like the tests. Any sanitizer report ends the test that made it.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configure_sanitized() {
    local dir=$1 sanitizers=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DBUILD_TESTING=ON -DQUELLOR_BUILD_BENCHMARKS=OFF -DQUELLOR_SANITIZERS="$sanitizers" "$@"
}

configure_sanitized build/asan address,undefined -DQUELLOR_BUILD_FUZZERS=ON
cmake --build build/asan
# HostedWindow is left to the plain build: its fixed waits for the window manager and xdotool are
# too short for an instrumented build, and the same window code runs here in the other hosted tests.
counted with_display ctest --test-dir build/asan --output-on-failure -j "$(nproc)" -E '^HostedWindow$'

# The state fuzzer runs for a minute beside the ThreadSanitizer build. New inputs stay in the build
# folder; a crash or an input that hangs leaves its input in build/asan/fuzz-artifacts and fails the run.
# Its mutator writes blocks of several MB; a block of millions of tiny elements takes about 2 GB to
# parse, save and restore in the instrumented build.
mkdir -p build/asan/fuzz-corpus build/asan/fuzz-artifacts
build/asan/tests/fuzz/QUELLORStateFuzzer -max_total_time=60 -timeout=10 -max_len=4194304 -rss_limit_mb=4096 -print_final_stats=1 \
    -dict=tests/fuzz/state.dict -artifact_prefix=build/asan/fuzz-artifacts/ \
    build/asan/fuzz-corpus tests/data/state-seeds tests/data/state-regressions \
    > build/asan/fuzz.log 2>&1 &
fuzzer=$!
trap 'kill "$fuzzer" 2>/dev/null || true' EXIT

# ThreadSanitizer on the tests that run threads against each other.
configure_sanitized build/tsan thread
cmake --build build/tsan --target QUELLORTests QUELLORHostTests
counted with_display ctest --test-dir build/tsan --output-on-failure -j "$(nproc)" -R 'Concurrency|HostStress'

fuzz_status=0
wait "$fuzzer" || fuzz_status=$?
tail -n 30 build/asan/fuzz.log
if [ "$fuzz_status" -ne 0 ]; then
    echo "state fuzzer failed; its input is in build/asan/fuzz-artifacts" >&2
    exit "$fuzz_status"
fi

# One line over all stages: CTest's "N% tests passed, F tests failed out of T" lines added up.
grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$summaries" \
    | awk '{ failed += $4; total += $NF } END { printf "QUELLOR: %d passed, %d failed\n", total - failed, failed }'
