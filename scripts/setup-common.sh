# Sourced by the set-up scripts.
#   require_root WHY               stops with a clear message when neither root
#                                  nor sudo is at hand for WHY
#   as_root WHY CMD...             runs CMD as root (directly, or through sudo)
#   apt_update                     runs apt-get update at most once (until updated=0)
#   install_missing LABEL PKG...   installs the PKGs that are not installed yet
#   fetch_source_package LABEL DIR PACKAGE [OPTION...]
#                                  runs apt-get source OPTION... PACKAGE in DIR
#                                  without root; when that fails and apt's lists
#                                  were not refreshed in this run, refreshes them
#                                  (root) and tries once more
#   debian_source_stanza ETC CODENAME SUITE TYPE
#                                  prints a deb822 entry of TYPE for SUITE on the
#                                  archive that ETC/sources.list(.d) already uses
#                                  for the release CODENAME
#   apply_juce_patches LABEL DIR   applies the project's fixes (scripts/patches)
#                                  to the JUCE tree in DIR, each one once

# Root is needed only to install packages and to change apt's configuration;
# a run that has nothing to install or add never asks for it. Without root and
# without sudo the set-up stops here and says what needed root.
require_root() {
  local why="$1" label="${0##*/}"
  if [ "$(id -u)" = 0 ] || command -v sudo >/dev/null 2>&1; then return 0; fi
  label="${label%.sh}"
  echo "$label: $why needs root, and sudo is not installed." >&2
  echo "$label: the set-up installs Debian packages and adds a source entry: run it as root or install sudo." >&2
  exit 1
}

as_root() {
  require_root "$1"; shift
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

updated=0
apt_update() {
  if [ $updated = 0 ]; then
    as_root "updating apt's package lists" apt-get update -qq >/dev/null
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
  require_root "installing ${missing[*]}"
  echo "$label: installing ${missing[*]}"
  apt_update
  as_root "installing ${missing[*]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
}

# apt-get source needs no root: it fails when apt's lists do not know the
# package yet (as right after the source entry was added, which is why adding
# it sets updated=0). Only then are the lists refreshed and the fetch tried again.
fetch_source_package() {
  local label="$1" dir="$2" package="$3"; shift 3
  (cd "$dir" && apt-get source -qq "$@" "$package" >/dev/null 2>&1) && return 0
  if [ $updated = 0 ]; then
    apt_update
    (cd "$dir" && apt-get source -qq "$@" "$package" >/dev/null 2>&1) && return 0
  fi
  echo "$label: apt-get source $package failed (is the archive of /etc/apt/sources.list.d/trixie-src.sources reachable?)" >&2
  exit 1
}

# Reads apt's sources in apt's own order (sources.list, then sources.list.d/
# by file name; one-line *.list and deb822 *.sources files) and takes the first
# binary ("deb") entry for the release CODENAME: its first URI and, when it has
# one, its keyring (a path or an inlined key, kept as written). Prints the new
# stanza; returns 1 when no such entry exists.
_deb822_entry='
  function flush() {
    if (!done && types ~ /(^|[ \t])deb([ \t]|$)/ && (" " suites " ") ~ ("[ \t]" want "[ \t]") &&
        enabled != "no" && uri != "") {
      print "URIs: " uri; if (signed != "") print "Signed-By:" signed; done = 1
    }
    types = suites = uri = signed = enabled = key = ""
  }
  done { next }
  /^#/ { next }
  /^[ \t]*$/ { flush(); next }
  /^[ \t]/ { if (key == "signed-by") signed = signed "\n" $0; next }
  {
    key = tolower(substr($0, 1, index($0, ":") - 1)); val = substr($0, index($0, ":") + 1)
    gsub(/^[ \t]+|[ \t]+$/, "", val)
    if (key == "types") types = val
    else if (key == "suites") suites = val
    else if (key == "enabled") enabled = tolower(val)
    else if (key == "uris") { split(val, u, /[ \t]+/); uri = u[1] }
    else if (key == "signed-by") signed = (val == "" ? "" : " " val)
  }
  END { flush() }'
_one_line_entry='
  { sub(/#.*/, "") }
  $1 == "deb" {
    i = 2; signed = ""
    if ($2 ~ /^\[/) {
      opts = ""
      for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
      gsub(/[][]/, " ", opts)
      n = split(opts, o, /[ \t]+/)
      for (k = 1; k <= n; k++) if (tolower(o[k]) ~ /^signed-by=/) signed = substr(o[k], 11)
    }
    if ($(i + 1) == want) { print "URIs: " $i; if (signed != "") print "Signed-By: " signed; exit }
  }'
debian_source_stanza() {
  local etc="$1" codename="$2" suite="$3" type="$4" f entry
  local files=()
  [ -f "$etc/sources.list" ] && files+=("$etc/sources.list")
  while IFS= read -r f; do
    [ -n "$f" ] && files+=("$f")
  done < <(find "$etc/sources.list.d" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) 2>/dev/null | LC_ALL=C sort)
  for f in "${files[@]}"; do
    case "$f" in
      *.sources) entry=$(awk -v want="$codename" "$_deb822_entry" "$f") ;;
      *) entry=$(awk -v want="$codename" "$_one_line_entry" "$f") ;;
    esac
    if [ -n "$entry" ]; then
      printf 'Types: %s\n%s\nSuites: %s\nComponents: main\n' "$type" "$(grep '^URIs:' <<<"$entry")" "$suite"
      # The keyring, with any continuation lines of an inlined key.
      sed -n '/^Signed-By:/,$p' <<<"$entry"
      return 0
    fi
  done
  return 1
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
