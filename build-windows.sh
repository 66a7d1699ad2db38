#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 bundle with MinGW-w64 from the same sources
# and checks it under Wine:
#   1. build-win/HalvoPlugin_artefacts/Release/VST3/TARNEL HALVO.vst3
#      (Contents/x86_64-win/TARNEL HALVO.vst3 + Contents/Resources/moduleinfo.json);
#   2. objdump: the DLL exports exactly GetPluginFactory, InitDll, ExitDll and
#      imports only Windows system DLLs;
#   3. the host-level tests, cross-built, run under Wine against the Windows bundle;
#   4. the same test signal rendered through the Linux and the Windows bundle
#      must match within a tolerance (see scripts/windows/compare-renders.sh);
#   5. the editor opened in a window under Xvfb + Wine, screenshot saved to
#      build-win/editor-wine.png.
# Needs the Linux build (./test.sh or ./build.sh) for step 4; builds what it lacks.
set -euo pipefail
cd "$(dirname "$0")"
here="$(pwd)"
scripts/setup-windows.sh

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
WIN_BUILD_DIR="${WIN_BUILD_DIR:-build-win}"
LINUX_BUILD_DIR="${BUILD_DIR:-build}"
start=$(date +%s)

step() { echo "== build-windows: $* ($(( $(date +%s) - start )) s)"; }

step "configure $WIN_BUILD_DIR"
cmake -S . -B "$WIN_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/windows/mingw-w64-x86_64.cmake" \
  -DHALVO_JUCE_DIR="$here/third_party/juce-win" >/dev/null

step "cross-build the plug-in, the test host and the host-level tests"
# JUCE's Windows sources warn a lot under GCC: keep the log in the build dir.
mkdir -p "$WIN_BUILD_DIR"
if ! cmake --build "$WIN_BUILD_DIR" --target HalvoPlugin_VST3 halvo_testhost halvo_host_tests halvo_editor_show \
    >"$WIN_BUILD_DIR/build.log" 2>&1; then
  grep -E "error|\*\*\*" "$WIN_BUILD_DIR/build.log" | head -n 40 >&2 || true
  echo "build-windows: the cross-build failed (log: $WIN_BUILD_DIR/build.log)" >&2
  exit 1
fi
grep -E "Built target (HalvoPlugin_VST3|halvo_testhost|halvo_host_tests|halvo_editor_show)$" "$WIN_BUILD_DIR/build.log" \
  | sort -u || true
bundle="$WIN_BUILD_DIR/HalvoPlugin_artefacts/Release/VST3/TARNEL HALVO.vst3"
[ -f "$bundle/Contents/x86_64-win/TARNEL HALVO.vst3" ] || { echo "build-windows: no DLL in $bundle" >&2; exit 1; }
[ -f "$bundle/Contents/Resources/moduleinfo.json" ] || { echo "build-windows: no moduleinfo.json in $bundle" >&2; exit 1; }

step "check the DLL's exports and imports"
scripts/windows/check-dll.sh "$bundle/Contents/x86_64-win/TARNEL HALVO.vst3"

export WINEPREFIX="$(realpath -m "$WIN_BUILD_DIR")/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine="timeout 600 /usr/lib/wine/wine64"
# Ends this prefix's wineserver (started by the build's juce_vst3_helper or below) on exit.
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

winpath() { local p; p="$(realpath "$1")"; echo "Z:${p//\//\\}"; }

step "host-level tests under Wine"
# Headless (no X display for Wine): the editor-window tests skip themselves;
# the editor is opened under Xvfb below instead.
env -u DISPLAY HALVO_VST3_BUNDLE="$(winpath "$bundle")" $wine "$WIN_BUILD_DIR/tests/halvo_host_tests.exe" --gtest_brief=1

step "render through the Linux and the Windows build and compare"
[ -f "$LINUX_BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$LINUX_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$LINUX_BUILD_DIR" --target halvo_testhost HalvoPlugin_VST3 >/dev/null
scripts/windows/compare-renders.sh "$LINUX_BUILD_DIR" "$WIN_BUILD_DIR"

step "open the editor under Xvfb + Wine and take a screenshot"
scripts/windows/editor-screenshot.sh "$WIN_BUILD_DIR" "$WIN_BUILD_DIR/editor-wine.png"

step "done"
