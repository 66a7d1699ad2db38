#!/usr/bin/env bash
# Opens the Windows build's editor under Xvfb + Wine (through the Windows test
# tools' halvo_editor_show, which hosts it like a DAW) and saves a screenshot
# of the X screen while it is up. Fails when the editor cannot be created or
# does not report 640 x 400; what Wine renders is reported, not judged (Wine's
# Direct2D is incomplete), with Wine's error lines kept in the log beside it.
#
# usage: editor-screenshot.sh WINDOWS_BUILD_DIR OUT.png
set -euo pipefail
win_build="$(cd "$1" && pwd)"
png="$(realpath -m "$2")"
log="${png%.png}.log"
tool="$win_build/tools/halvo_editor_show.exe"
bundle="$win_build/HalvoPlugin_artefacts/Release/VST3/TARNEL HALVO.vst3"
export WINEPREFIX="${WINEPREFIX:-$win_build/wineprefix}" WINEDLLOVERRIDES="mscoree,mshtml="
# Errors from every channel, and Direct2D's notes on what it does not implement.
export WINEDEBUG="err+all,fixme-all,fixme+d2d,fixme+d3d11,fixme+dxgi,fixme+dcomp"
winpath() { local p="$1"; echo "Z:${p//\//\\}"; }
rm -f "$png"

inner=$(cat <<'INNER'
set -u
timeout 120 /usr/lib/wine/wine64 "$TOOL" --bundle "$BUNDLE" --seconds 12 >"$LOG" 2>&1 &
pid=$!
# Wait for the window, let it paint, then capture the whole screen.
for _ in $(seq 60); do
  xdotool search --name "TARNEL HALVO" >/dev/null 2>&1 && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.5
done
sleep 4
import -window root "$PNG" 2>/dev/null || true
win=$(xdotool search --name "TARNEL HALVO" 2>/dev/null | head -n1 || true)
[ -n "$win" ] && xdotool getwindowgeometry "$win" >>"$LOG.geometry" 2>&1 || true
wait $pid
INNER
)
rm -f "$log.geometry"
TOOL="$tool" BUNDLE="$(winpath "$bundle")" LOG="$log" PNG="$png" \
  xvfb-run -a -s "-screen 0 1024x640x24" bash -c "$inner" || {
    echo "editor-screenshot: the editor tool failed; its log:" >&2; cat "$log" >&2; exit 1; }

grep -q "^editor 640 x 400" "$log" || { echo "editor-screenshot: editor size not 640 x 400:" >&2; cat "$log" >&2; exit 1; }
echo "editor-screenshot: $(grep '^editor' "$log" | head -n1) opened; screenshot $png"
if [ -f "$png" ]; then
  colours=$(convert "$png" -format "%k" info:)
  echo "editor-screenshot: the screen shows $colours distinct colours"
fi
[ -f "$log.geometry" ] && sed 's/^/editor-screenshot: /' "$log.geometry"
errors=$(grep -E ":(err|fixme):" "$log" | sed -E 's/^[0-9a-f]+://' | sort | uniq -c | sort -rn | head -n 8 || true)
[ -n "$errors" ] && { echo "editor-screenshot: Wine's error/fixme lines (most frequent):"; echo "$errors"; }
exit 0
