#!/usr/bin/env bash
# Builds the plug-in, installs the bundle into ~/.vst3 and runs the demo:
# a generated sibilant test signal de-essed through the built bundle.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR"
bundle="$BUILD_DIR/HalvoPlugin_artefacts/Release/VST3/TARNEL HALVO.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TARNEL HALVO.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/TARNEL HALVO.vst3"
if [ -x scripts/demo.sh ]; then
  scripts/demo.sh "$BUILD_DIR" "$HOME/.vst3/TARNEL HALVO.vst3"
fi
