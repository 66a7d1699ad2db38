#!/usr/bin/env bash
# Opens the Windows build's editor under Xvfb + Wine (through the Windows test
# tools' halvo_editor_show, which hosts it like a DAW) and saves a screenshot
# of the X screen while it is up. Fails unless the editor opens at 640 x 400,
# audio is processed while it is open, and the tool closes it and exits by
# itself with code 0. What Wine renders is reported, not judged (Wine's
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
timeout 30 /usr/lib/wine/wine64 "$TOOL" --bundle "$BUNDLE" --seconds 6 >"$LOG" 2>&1 &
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
echo $? >"$LOG.rc"
INNER
)
rm -f "$log.geometry" "$log.rc"
# A wineserver left from a headless run keeps its desktop without a display
# driver: end it so that this run's desktop is made on the Xvfb display.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true
TOOL="$tool" BUNDLE="$(winpath "$bundle")" LOG="$log" PNG="$png" \
  xvfb-run -a -s "-screen 0 1024x640x24" bash -c "$inner" || true

grep -q "^editor 640 x 400" "$log" || {
  echo "editor-screenshot: no editor of 640 x 400 was opened; the tool's log:" >&2; cat "$log" >&2; exit 1; }
echo "editor-screenshot: $(grep '^editor' "$log" | head -n1) opened; screenshot $png"
rc=$(cat "$log.rc" 2>/dev/null || echo "?")
failed=0
case "$rc" in
  0) ;;
  124) echo "editor-screenshot: the tool did not exit within 30 s (it was stopped): closing the editor hung" >&2; failed=1 ;;
  *) echo "editor-screenshot: the tool exited with code $rc after the window had been up" >&2; failed=1 ;;
esac
closed=$(grep "^editor closed; " "$log" | head -n1 || true)
if [ -z "$closed" ]; then
  echo "editor-screenshot: the tool never reported closing the editor" >&2; failed=1
elif ! grep -Eq "^editor closed; [1-9][0-9]* blocks processed" <<<"$closed"; then
  echo "editor-screenshot: no audio was processed while the editor was open ($closed)" >&2; failed=1
else
  echo "editor-screenshot: $closed"
fi
if [ -f "$png" ]; then
  colours=$(convert "$png" -format "%k" info:)
  echo "editor-screenshot: the screen shows $colours distinct colours"
fi
[ -f "$log.geometry" ] && sed 's/^/editor-screenshot: /' "$log.geometry"
errors=$(grep -E ":(err|fixme):" "$log" | sed -E 's/^[0-9a-f]+:((err|fixme):[^:]+:[A-Za-z0-9_]+).*/\1/' \
  | sort | uniq -c | sort -rn | head -n 8 || true)
[ -n "$errors" ] && { echo "editor-screenshot: Wine's error/fixme lines (most frequent):"; echo "$errors"; }
if grep -q "CreateSwapChainForComposition.*stub" "$log"; then
  echo "editor-screenshot: Wine's DXGI does not implement CreateSwapChainForComposition (a stub), and JUCE's"
  echo "editor-screenshot: Direct2D renderer presents each window through such a DirectComposition swap chain:"
  echo "editor-screenshot: under this Wine the editor's window is created but nothing it paints reaches the screen."
fi
[ $failed = 0 ] || { echo "editor-screenshot: the tool's log: $log" >&2; exit 1; }
