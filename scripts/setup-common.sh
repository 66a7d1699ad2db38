# Sourced by the set-up scripts.
#   apt_update                     runs apt-get update at most once (until updated=0)
#   install_missing LABEL PKG...   installs the PKGs that are not installed yet
#   apply_juce_patches LABEL DIR   applies the project's fixes (scripts/patches)
#                                  to the JUCE tree in DIR, each one once
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

updated=0
apt_update() {
  if [ $updated = 0 ]; then
    $SUDO apt-get update -qq >/dev/null
    updated=1
  fi
}

install_missing() {
  local label="$1"; shift
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$label: installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
}

# A patch counts as applied when it reverses cleanly; each one touches its own
# lines, so that holds whatever else has been applied.
apply_juce_patches() {
  local label="$1" dir="$2" patch_file
  for patch_file in "$(dirname "${BASH_SOURCE[0]}")"/patches/juce-*.patch; do
    [ -f "$patch_file" ] || continue
    if ! patch -d "$dir" -p1 -R -f -s --dry-run < "$patch_file" >/dev/null 2>&1; then
      echo "$label: applying $(basename "$patch_file") to ${dir#"$here"/}"
      patch -d "$dir" -p1 -f -s --no-backup-if-mismatch < "$patch_file"
    fi
  done
}
