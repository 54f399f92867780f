#!/usr/bin/env bash
# The window's CPU cost in its host, on a display of its own with a window manager, as a desktop has:
#     bench/editor-cpu.sh [BUILD_FOLDER] [--seconds=5]
# BUILD_FOLDER is a Release build with the benchmarks on (default build/test).
set -euo pipefail

build=${1:-build/test}
shift || true
bundle="$build/plugin/QUELLOR_artefacts/Release/VST3/QUELLOR.vst3"
tool="$build/bench/QUELLOREditorCpuCost_artefacts/Release/QUELLOREditorCpuCost"

[ -d "$bundle" ] || { echo "no bundle at $bundle" >&2; exit 2; }
[ -x "$tool" ] || { echo "no $tool: build the target QUELLOREditorCpuCost" >&2; exit 2; }

exec "$(dirname "$0")/../tests/host/own-display.sh" "$tool" "--bundle=$bundle" "$@"
