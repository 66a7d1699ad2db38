# Sourced by the set-up scripts: installs Debian packages that are missing.
#   apt_update                     runs apt-get update at most once (until updated=0)
#   install_missing LABEL PKG...   installs the PKGs that are not installed yet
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
