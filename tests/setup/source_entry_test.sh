#!/usr/bin/env bash
# The set-up's Debian 13 source entry is built from the archive that apt
# already uses for the running release. Each case lays out an apt
# configuration folder and checks the entry debian_source_stanza prints.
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
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
S
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
# the mirror this machine uses
Types: deb deb-src
URIs: http://mirror.example/debian http://second.example/debian
Suites: bookworm-updates bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
S
check "deb822: the entry for the release, first URI, its keyring" \
  "$(stanza http://mirror.example/debian /usr/share/keyrings/debian-archive-keyring.gpg)"

fresh
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://source-only.example/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://cache.example:3142/debian
Suites: bookworm
Components: main
S
check "deb822: disabled and source-only entries are passed over; no keyring, none written" \
  "$(stanza http://cache.example:3142/debian)"

fresh
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: http://mirror.example/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----
S
check "deb822: an inlined key is kept as written" \
  "$(printf '%s\n%s' "$(stanza http://mirror.example/debian)" 'Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----')"

fresh
cat > "$tmp/etc/sources.list" <<'S'
# deb http://commented.example/debian bookworm main
deb-src http://source-only.example/debian bookworm main
deb http://mirror.example/debian-security bookworm-security main
deb [ arch=amd64 signed-by=/etc/apt/keyrings/debian.gpg ] http://mirror.example/debian bookworm main contrib
S
cat > "$tmp/etc/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: http://later.example/debian
Suites: bookworm
Components: main
S
check "one-line sources.list comes first; options and keyring read" \
  "$(stanza http://mirror.example/debian /etc/apt/keyrings/debian.gpg)"

fresh
printf 'deb http://mirror.example/debian-security bookworm-security main\n' > "$tmp/etc/sources.list"
printf 'deb http://b.example/debian bookworm main\n' > "$tmp/etc/sources.list.d/b.list"
printf 'Types: deb\nURIs: http://a.example/debian\nSuites: bookworm\n' > "$tmp/etc/sources.list.d/a.sources"
printf 'deb http://ignored.example/debian bookworm main\n' > "$tmp/etc/sources.list.d/c.list.disabled"
check "sources.list.d in file-name order, either format" "$(stanza http://a.example/debian)"

fresh
printf 'deb http://mirror.example/debian bullseye main\n' > "$tmp/etc/sources.list"
check "no entry for the running release" "none"

rm -rf "$tmp/etc"
check "no apt configuration at all" "none"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
