#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR"
# Editor and window tests need a display: use Xvfb when none is present.
run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi; }
suite=(ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)")
run "${suite[@]}"
# Root (as in CI) holds rights that an ordinary user lacks, such as real-time
# scheduling: run the suite once more without any capability and with no
# real-time priority allowed, as an ordinary user on a default Debian system.
if [ "$(id -u)" = 0 ]; then
  echo "test: the suite again without root's capabilities and real-time rights"
  run setpriv --inh-caps=-all --bounding-set=-all prlimit --rtprio=0 "${suite[@]}"
fi
# The same suite under ASan+UBSan+LSan, the stress tests under TSan, and the
# state fuzzer (scripts/sanitize.sh; HALVO_SANITIZERS= skips them).
scripts/sanitize.sh
