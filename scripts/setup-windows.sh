#!/usr/bin/env bash
# Installs what the Windows cross-build needs from Debian, on top of
# scripts/setup.sh: the MinGW-w64 toolchain, Wine (to run the Windows test host
# and juce_vst3_helper), and the source packages the build takes headers and
# libraries from. Idempotent and quiet: does nothing when everything is present.
#
#   third_party/juce-win       JUCE's tree with Debian's 32bit.patch reverted
#   third_party/win-src/mingw-w64     Debian 13's mingw-w64 source (newer headers)
#   third_party/win-src/libpng1.6     libpng source (built by the cross-build)
#   third_party/win-src/libjpeg-turbo libjpeg-turbo source (built by the cross-build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/setup-common.sh"

"$here/scripts/setup.sh"

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  wine wine64
  cmake make dpkg-dev patch xvfb xauth x11-utils xdotool imagemagick
)

install_missing setup-windows "${PACKAGES[@]}"

# Source packages come from Debian 13's archive (the deb-src entry scripts/setup.sh adds).
SRC_DIR="$here/third_party/win-src"
fetch_source() { # $1 = source package, $2 = folder name under win-src, $3... = paths to keep
  local dest="$SRC_DIR/$2"
  [ -f "$dest/.fetched" ] && return 0
  echo "setup-windows: fetching Debian source package $1"
  local tmp="$SRC_DIR/.fetch-$2"
  rm -rf "$tmp" "$dest"; mkdir -p "$tmp" "$dest"
  # The upstream tarball only (the archive serves it; apt checks its hash).
  fetch_source_package setup-windows "$tmp" "$1/trixie" --tar-only
  local tarball
  tarball=$(find "$tmp" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' | head -n1)
  [ -n "$tarball" ] || { echo "setup-windows: source of $1 not found" >&2; exit 1; }
  shift 2
  if [ $# -gt 0 ]; then
    tar -xf "$tarball" -C "$dest" --strip-components=1 --wildcards "${@/#/*/}"
  else
    tar -xf "$tarball" -C "$dest" --strip-components=1
  fi
  rm -rf "$tmp"
  touch "$dest/.fetched"
}
mkdir -p "$SRC_DIR"
fetch_source mingw-w64 mingw-w64 mingw-w64-headers/include
fetch_source libpng1.6 libpng1.6
fetch_source libjpeg-turbo libjpeg-turbo

# JUCE for Windows: a copy of the Linux tree with Debian's 32bit.patch reverted
# (it adds operator<< (String&, unsigned int), which collides with the juce_wchar
# overload where juce_wchar is unsigned int, as on Windows).
JUCE_DIR="$here/third_party/juce"
JUCE_WIN="$here/third_party/juce-win"
if [ ! -f "$JUCE_WIN/.prepared" ]; then
  echo "setup-windows: preparing third_party/juce-win"
  rm -rf "$JUCE_WIN"
  cp -a "$JUCE_DIR" "$JUCE_WIN"
  (cd "$JUCE_WIN" && patch -R -p1 -s < debian/patches/32bit.patch)
  touch "$JUCE_WIN/.prepared"
fi
# The project's own fixes to JUCE (scripts/patches, applied to the Linux tree by
# scripts/setup.sh) apply to the Windows tree as well, so both builds run the same code.
apply_juce_patches setup-windows "$JUCE_WIN"
