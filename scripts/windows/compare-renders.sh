#!/usr/bin/env bash
# Renders the same test signal through the Linux bundle (native test host) and
# the Windows bundle (Windows test host under Wine) with several settings, and
# requires the outputs to match within TOLERANCE; the Linux test host's compare
# command prints the largest difference and where it is.
#
# Why a tolerance and not bit identity: both builds run the same code, but the
# filter and gain maths call the C runtimes' tan/exp/pow/log10 (glibc on Linux,
# msvcrt and MinGW-w64's maths library on Windows), which may round the last
# bit differently. Such a difference moves a coefficient by about 1e-16
# relative and the float output by a float ulp or two (about 3e-8 near 0.4;
# measured: at most 3.7e-8, listen mode bit-identical). 1e-6 (-120 dBFS) leaves
# a margin of some 25 for that to grow through the recursive filters, is far
# below audibility, and far below what any real fault shows (a wrong
# coefficient, parameter, program or bypass differs by 1e-3 and more).
#
# usage: compare-renders.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
linux_build="$(cd "$1" && pwd)"
win_build="$(cd "$2" && pwd)"
TOLERANCE="${TOLERANCE:-1e-6}"

linux_host="$linux_build/tools/halvo_testhost"
win_host="$win_build/tools/halvo_testhost.exe"
linux_bundle="$linux_build/HalvoPlugin_artefacts/Release/VST3/TARNEL HALVO.vst3"
win_bundle="$win_build/HalvoPlugin_artefacts/Release/VST3/TARNEL HALVO.vst3"
wine=/usr/lib/wine/wine64
export WINEPREFIX="${WINEPREFIX:-$win_build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Wine's default Z: drive is the Linux root.
winpath() { local p="$1"; echo "Z:${p//\//\\}"; }

out="$win_build/renders"
rm -rf "$out"; mkdir -p "$out"
"$linux_host" generate "$out/signal.wav" --seconds 3 --rate 48000 --channels 2 >/dev/null
"$linux_host" generate "$out/signal-mono.wav" --seconds 2 --rate 44100 --channels 1 >/dev/null

# name | input | options
cases=(
  "defaults|signal.wav|"
  "hard cut|signal.wav|--set freq=4000 --set threshold=-50 --set range=18"
  "listen|signal.wav|--set listen=1 --set freq=7000"
  "program index 1|signal.wav|--program 1"
  "mono, odd blocks|signal-mono.wav|--block 37 --set threshold=-40"
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name input options <<<"$c"
  tag="${name//[^a-z0-9]/_}"
  # shellcheck disable=SC2086
  "$linux_host" render "$out/$input" "$out/$tag-linux.wav" --bundle "$linux_bundle" $options >/dev/null
  # shellcheck disable=SC2086
  timeout 300 "$wine" "$win_host" render "$(winpath "$out/$input")" "$(winpath "$out/$tag-windows.wav")" \
    --bundle "$(winpath "$win_bundle")" $options >/dev/null
  printf '%-18s ' "$name:"
  "$linux_host" compare "$out/$tag-linux.wav" "$out/$tag-windows.wav" --tol "$TOLERANCE" || failed=1
done
exit $failed
