#!/usr/bin/env bash
# The set-up's Debian 13 source entry is built from the archive that apt
# already uses for the running release. Each case lays out an apt
# configuration folder and checks the entry debian_source_stanza prints; the
# archives are local folders (file: URIs), which apt takes as it takes any.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
. "$here/scripts/setup-common.sh"

failures=0
checks=0
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# check NAME EXPECTED: EXPECTED is the stanza, or "none" when there must be none.
check() {
  local name="$1" expected="$2" got
  checks=$((checks + 1))
  if got=$(debian_source_stanza "$tmp/etc" bookworm trixie deb-src); then :; else got="none"; fi
  if [ "$got" = "$expected" ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name"; echo "--- expected"; echo "$expected"; echo "--- got"; echo "$got"
    failures=$((failures + 1))
  fi
}
fresh() { rm -rf "$tmp/etc"; mkdir -p "$tmp/etc/sources.list.d"; }
stanza() { # URI [Signed-By value]
  printf 'Types: deb-src\nURIs: %s\nSuites: trixie\nComponents: main\n' "$1"
  [ $# -lt 2 ] || printf 'Signed-By: %s\n' "$2"
}

fresh
cat > "$tmp/etc/sources.list.d/a-other.sources" <<'S'
Types: deb
URIs: file:/srv/vendor/apt
Suites: nodistro
Components: main
S
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
# the mirror this machine uses
Types: deb deb-src
URIs: file:/srv/mirror/debian file:/srv/second/debian
Suites: bookworm-updates bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: file:/srv/mirror/debian-security
Suites: bookworm-security
Components: main
S
check "deb822: the entry for the release, first URI, its keyring" \
  "$(stanza file:/srv/mirror/debian /usr/share/keyrings/debian-archive-keyring.gpg)"

fresh
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: file:/srv/disabled/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: file:/srv/source-only/debian
Suites: bookworm
Components: main

Types: deb
URIs: file:/srv/cache/debian
Suites: bookworm
Components: main
S
check "deb822: disabled and source-only entries are passed over; no keyring, none written" \
  "$(stanza file:/srv/cache/debian)"

fresh
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: file:/srv/mirror/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----
S
check "deb822: an inlined key is kept as written" \
  "$(printf '%s\n%s' "$(stanza file:/srv/mirror/debian)" 'Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----')"

fresh
cat > "$tmp/etc/sources.list" <<'S'
# deb file:/srv/commented/debian bookworm main
deb-src file:/srv/source-only/debian bookworm main
deb file:/srv/mirror/debian-security bookworm-security main
deb [ arch=amd64 signed-by=/etc/apt/keyrings/debian.gpg ] file:/srv/mirror/debian bookworm main contrib
S
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: file:/srv/later/debian
Suites: bookworm
Components: main
S
check "one-line sources.list comes first; options and keyring read" \
  "$(stanza file:/srv/mirror/debian /etc/apt/keyrings/debian.gpg)"

fresh
printf 'deb file:/srv/mirror/debian-security bookworm-security main\n' > "$tmp/etc/sources.list"
printf 'deb file:/srv/b/debian bookworm main\n' > "$tmp/etc/sources.list.d/b.list"
printf 'Types: deb\nURIs: file:/srv/a/debian\nSuites: bookworm\n' > "$tmp/etc/sources.list.d/a.sources"
printf 'deb file:/srv/ignored/debian bookworm main\n' > "$tmp/etc/sources.list.d/c.list.disabled"
check "sources.list.d in file-name order, either format" "$(stanza file:/srv/a/debian)"

fresh
printf 'deb file:/srv/mirror/debian bullseye main\n' > "$tmp/etc/sources.list"
check "no entry for the running release" "none"

rm -rf "$tmp/etc"
check "no apt configuration at all" "none"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
