#!/usr/bin/env bash
# Builds the plug-in, the test host and the tests with AddressSanitizer (LeakSanitizer included)
# in build-asan-editor/, then runs the editor's unit tests and its window tests through the bundle
# (opening and closing the editor 50 times while audio and automation run), on Xvfb when there
# is no display. No leak suppressions are needed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build-asan-editor}"
flags="-fsanitize=address -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address \
  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address >/dev/null
# ASan builds of JUCE's module files need a lot of memory per compiler.
cmake --build "$BUILD_DIR" -j "${ASAN_JOBS:-3}" --target halvo_unit_tests halvo_host_tests HalvoPlugin_VST3

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi; }
"$BUILD_DIR/tests/halvo_unit_tests" --gtest_filter='Editor*'
run "$BUILD_DIR/tests/halvo_host_tests" --gtest_filter='HostEditor*'
