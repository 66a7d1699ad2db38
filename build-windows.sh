#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 bundle with MinGW-w64 from the same sources
# and checks it under Wine:
#   1. build-win/HalvoPlugin_artefacts/Release/VST3/TARNEL HALVO.vst3
#      (Contents/x86_64-win/TARNEL HALVO.vst3 + Contents/Resources/moduleinfo.json);
#   2. objdump: the DLL exports exactly GetPluginFactory, InitDll, ExitDll and
#      imports only Windows system DLLs;
#   3. the host-level tests, cross-built, run under Xvfb + Wine against the
#      Windows bundle (the editor's tests open and close it in real windows);
#   4. the same test signal rendered through the Linux and the Windows bundle
#      must match within a tolerance (see scripts/windows/compare-renders.sh);
#   5. the editor opened in a window under Xvfb + Wine while audio plays, then
#      closed, the tool exiting by itself; screenshot saved to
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
# The wineserver keeps the desktop of the display it started on: end it before
# and after a run on an Xvfb display of its own.
end_wineserver() { /usr/lib/wine/wineserver -k 2>/dev/null || true; /usr/lib/wine/wineserver -w 2>/dev/null || true; }

winpath() { local p; p="$(realpath "$1")"; echo "Z:${p//\//\\}"; }

step "host-level tests under Xvfb + Wine"
# Xvfb runs no window manager, and for a window the window manager manages Wine
# waits two seconds for it to acknowledge each hide: with the editor opened and
# closed 50 times that is most of this step. The tests' windows are left
# unmanaged instead (for this program only; the screenshot below keeps the default).
$wine reg add 'HKCU\Software\Wine\AppDefaults\halvo_host_tests.exe\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
end_wineserver
HALVO_VST3_BUNDLE="$(winpath "$bundle")" xvfb-run -a -s "-screen 0 1280x1024x24" \
  $wine "$WIN_BUILD_DIR/tests/halvo_host_tests.exe" --gtest_brief=1
end_wineserver

step "render through the Linux and the Windows build and compare"
[ -f "$LINUX_BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$LINUX_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$LINUX_BUILD_DIR" --target halvo_testhost HalvoPlugin_VST3 >/dev/null
scripts/windows/compare-renders.sh "$LINUX_BUILD_DIR" "$WIN_BUILD_DIR"

step "open the editor under Xvfb + Wine and take a screenshot"
scripts/windows/editor-screenshot.sh "$WIN_BUILD_DIR" "$WIN_BUILD_DIR/editor-wine.png"

step "done"
