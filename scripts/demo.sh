#!/usr/bin/env bash
# Demo: de-esses a generated sibilant test signal (a voiced tone with bursts
# of 5-10 kHz noise, 4 s, 48 kHz stereo) through the VST3 bundle, loaded in the
# project's test host as any host would load it. Leaves the WAV files in out/.
#
# usage: scripts/demo.sh [BUILD_DIR] [BUNDLE_PATH]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
BUNDLE="${2:-$HOME/.vst3/TARNEL HALVO.vst3}"
HOST="$BUILD_DIR/tools/halvo_testhost"

if [ ! -x "$HOST" ]; then
  cmake --build "$BUILD_DIR" --target halvo_testhost >/dev/null
fi
if [ ! -d "$BUNDLE" ]; then
  echo "demo: no bundle at $BUNDLE" >&2
  exit 1
fi

mkdir -p out
summary() { grep -E "^(input peak|output peak|level above|level below|output is)" | sed 's/^/  /'; }

echo "== demo: TARNEL HALVO de-esser, loaded from $BUNDLE"
"$HOST" generate out/sibilant.wav --seconds 4 --rate 48000 --channels 2

echo "-- default settings (6.5 kHz, -30 dB threshold, 10 dB range) -> out/deessed-default.wav"
"$HOST" render out/sibilant.wav out/deessed-default.wav --bundle "$BUNDLE" --block 512 | summary

echo "-- program 1 \"Vocal Strong\" (7 kHz, -34 dB, 14 dB) -> out/deessed-strong.wav"
"$HOST" render out/sibilant.wav out/deessed-strong.wav --bundle "$BUNDLE" --block 512 --program 1 | summary

echo "-- listen on: the detector band only -> out/listen.wav"
"$HOST" render out/sibilant.wav out/listen.wav --bundle "$BUNDLE" --block 512 --set listen=1 | summary

echo "-- host bypass -> out/host-bypass.wav"
"$HOST" render out/sibilant.wav out/host-bypass.wav --bundle "$BUNDLE" --block 512 --host-bypass | summary

echo "-- state: save, restore into a new instance, compare"
"$HOST" state --bundle "$BUNDLE" --set freq=7200 --set threshold=-36 --set range=12 --set listen=1 \
  | grep -E "^(component state|state round trip)" | sed 's/^/  /' || true
echo "== demo done: WAV files in out/"
