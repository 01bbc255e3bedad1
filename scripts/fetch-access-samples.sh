#!/bin/bash
# fetch-access-samples.sh <dir>
# Debian's sample Access files for the tests, unpacked into <dir>:
# testodbc.mdb (fp-units-db-3.2.2) and Monitor.mdb (mrtg-contrib).
# Nothing of them is kept in the repository.
set -euo pipefail
dir=$1
mkdir -p "$dir"
[ -f "$dir/testodbc.mdb" ] && [ -f "$dir/Monitor.mdb" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work" # apt-get download writes as its own user where it can
download() { (cd "$work" && apt-get download fp-units-db-3.2.2 mrtg-contrib >"$work/apt.log" 2>&1); }
if ! download; then
  # Package lists may be missing on a machine that had everything installed.
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq >>"$work/apt.log" 2>&1 || true
  download || { cat "$work/apt.log" >&2; exit 1; }
fi
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/x"; done
gz=$(find "$work/x" -name testodbc.mdb.gz | head -1)
mdb=$(find "$work/x" -name Monitor.mdb | head -1)
gunzip -c "$gz" >"$work/testodbc.mdb"
cp "$mdb" "$work/Monitor.mdb"
mv "$work/testodbc.mdb" "$work/Monitor.mdb" "$dir/"
