#!/usr/bin/env bash
# Installs the Debian packages the build and tests need and fetches JUCE's
# source (Debian 13 source package, never a Debian 13 binary) into third_party/.
# Idempotent and quiet: does nothing when everything is present.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/setup-common.sh"

PACKAGES=(
  cmake g++ make pkg-config dpkg-dev git ca-certificates patch
  libgtest-dev googletest
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
  libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libgl-dev libglu1-mesa-dev mesa-common-dev
  zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
  xvfb xauth x11-utils xdotool imagemagick
  clang libclang-rt-14-dev
)

install_missing setup "${PACKAGES[@]}"

JUCE_DIR="$here/third_party/juce"
if [ ! -f "$JUCE_DIR/CMakeLists.txt" ]; then
  echo "setup: fetching JUCE source from Debian 13 (source only)"
  # Debian 13's source entry, on the archive this machine's apt already uses
  # for its own release (a local mirror, proxy or cache works as well).
  src_list=/etc/apt/sources.list.d/trixie-src.sources
  if [ ! -f "$src_list" ]; then
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    if ! entry=$(debian_source_stanza /etc/apt "$codename" trixie deb-src); then
      echo "setup: apt has no Debian source (a \"deb\" entry for ${codename:-this release}) in /etc/apt/sources.list" \
        "or /etc/apt/sources.list.d/; configure the Debian archive or a mirror of it first" >&2
      exit 1
    fi
    require_root "adding $src_list"
    echo "setup: adding $src_list"
    as_root "adding $src_list" tee "$src_list" >/dev/null <<<"$entry"
    # Lists refreshed by an install above predate the entry.
    updated=0
  fi
  tmp="$here/third_party/.juce-fetch"
  rm -rf "$tmp"; mkdir -p "$tmp"
  fetch_source_package setup "$tmp" juce/trixie
  d=$(find "$tmp" -maxdepth 1 -mindepth 1 -type d -name 'juce-*' | head -n1)
  [ -n "$d" ] && [ -f "$d/CMakeLists.txt" ] || { echo "setup: JUCE source not found" >&2; exit 1; }
  rm -rf "$JUCE_DIR"
  mv "$d" "$JUCE_DIR"
  rm -rf "$tmp"
fi

# Local fixes to JUCE's source (each patch says why), applied once.
apply_juce_patches setup "$JUCE_DIR"
