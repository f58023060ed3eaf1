#!/usr/bin/env bash
# Unpacks a Debian source package (with Debian's patches) into
# /usr/local/src/tolka2-deps/NAME, for the libraries the Windows programs
# are built with (the machine's apt sources need no deb-src lines: apt is
# given a source list of its own). Does nothing when the folder is there.
#   fetch-debian-source.sh NAME
set -eu
name=$1
dest=/usr/local/src/tolka2-deps/$name
[ -f "$dest/debian/control" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "the $name source is missing in $dest; run scripts/install-deps.sh as root" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/private-apt.sh"
private_apt_update deb-src
(cd "$work" && apt-get -q "${apt_private[@]}" source --download-only "$name" >/dev/null)
mkdir -p "$(dirname "$dest")"
dpkg-source -x "$work"/"$name"_*.dsc "$work/unpacked" >/dev/null
rm -rf "$dest"
mv "$work/unpacked" "$dest"
