#!/usr/bin/env bash
# Sanitizer stages of the test suite; test.sh runs them after the plain build.
#   asan - the whole test suite under AddressSanitizer + LeakSanitizer +
#          UndefinedBehaviorSanitizer (build dir build-asan, gcc)
#   tsan - the concurrency stress tests under ThreadSanitizer (build-tsan, gcc)
#   fuzz - libFuzzer on the state-restore paths for a fixed number of runs
#          (build-fuzz, clang)
# HALVO_SANITIZERS picks the stages (default: all three; empty: none).
# Any sanitizer report fails the stage and so the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
stages="${HALVO_SANITIZERS-asan tsan fuzz}"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
jobs="$CMAKE_BUILD_PARALLEL_LEVEL"
supp="$root/tests/sanitize"

# -O1 keeps the instrumented code reasonably fast without -O3's compile time;
# -g1 gives file and line in every report.
flags="-O1 -g1 -DNDEBUG"

configure() { # dir sanitizer [extra cmake args...]
  local dir="$1" san="$2"; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_SANITIZER="$san" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" "$@" >/dev/null
}

display() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi; }

stamp() { echo "sanitize: $1 ($(date -u +%H:%M:%S))"; }

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
# detect_deadlocks=0: JUCE's MessageManager::Lock leaves its entry mutex locked
# when the thread already holds the message manager (see tsan.supp); TSan's
# lock-order tracker then counts every such lock as still held and aborts past
# 64. Data races are still reported and still fail the run.
export TSAN_OPTIONS="halt_on_error=1:detect_deadlocks=0:suppressions=$supp/tsan.supp"

for stage in $stages; do
  start=$SECONDS
  case "$stage" in
    asan)
      stamp "asan: build"
      configure build-asan address
      cmake --build build-asan
      stamp "asan: whole test suite"
      display ctest --test-dir build-asan --output-on-failure -j "$jobs"
      ;;
    tsan)
      stamp "tsan: build"
      configure build-tsan thread
      cmake --build build-tsan --target halvo_hostile_tests halvo_hostile_host_tests
      stamp "tsan: concurrency stress"
      display ctest --test-dir build-tsan --output-on-failure -L stress
      ;;
    fuzz)
      stamp "fuzz: build"
      CC=clang CXX=clang++ configure build-fuzz fuzzer
      cmake --build build-fuzz --target halvo_fuzz_state HalvoPlugin_VST3
      # Parallel jobs, each with its own random seed and a share of the runs;
      # every job adds what it finds to one working corpus.
      fuzz_jobs="${HALVO_FUZZ_JOBS:-$jobs}"
      fuzz_runs="${HALVO_FUZZ_RUNS:-400000}"
      stamp "fuzz: $fuzz_runs runs in $fuzz_jobs jobs"
      rm -rf build-fuzz/run && mkdir -p build-fuzz/run/corpus build-fuzz/run/artifacts
      fuzz_status=0
      (cd build-fuzz/run && display ../tests/fuzz/halvo_fuzz_state -jobs="$fuzz_jobs" -workers="$fuzz_jobs" \
        -runs=$(( (fuzz_runs + fuzz_jobs - 1) / fuzz_jobs )) -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
        -dict="$root/tests/fuzz/state.dict" -artifact_prefix=artifacts/ -print_final_stats=1 \
        corpus "$root/tests/fuzz/corpus" >/dev/null 2>&1) || fuzz_status=$?
      grep -h "^Done\|INFO: Seed" build-fuzz/run/fuzz-*.log || true
      if [ "$fuzz_status" != 0 ] || [ -n "$(ls -A build-fuzz/run/artifacts)" ]; then
        for f in build-fuzz/run/fuzz-*.log; do grep -q "^Done" "$f" || { echo "== $f"; tail -n 60 "$f"; }; done
        echo "sanitize: the fuzzer found a problem; inputs in build-fuzz/run/artifacts:" >&2
        ls -l build-fuzz/run/artifacts >&2
        exit 1
      fi
      ;;
    *) echo "sanitize: unknown stage '$stage'" >&2; exit 2 ;;
  esac
  stamp "$stage: done in $((SECONDS - start)) s"
done
