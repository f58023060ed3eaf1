#!/usr/bin/env bash
# The XLIFF 1.2 (strict) and 2.0 schemas that the exchange tests validate
# against, taken from the Debian package that ships them (the package is
# downloaded and unpacked, not installed), laid out with a catalog so that
# xmllint --nonet finds the schemas they import.
# Does nothing when the folder is there.
set -eu
dest=/usr/local/share/tolka2-deps/xliff-schemas
[ -f "$dest/catalog.xml" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "the XLIFF schemas are missing in $dest; run scripts/install-deps.sh as root" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/private-apt.sh"
private_apt_update deb
(cd "$work" && apt-get -q "${apt_private[@]}" download php-symfony-translation >/dev/null)
dpkg-deb -x "$work"/php-symfony-translation_*.deb "$work/unpacked"
schemas=$work/unpacked/usr/share/php/Symfony/Component/Translation/Resources/schemas
mkdir -p "$dest/informativeCopiesOf3rdPartySchemas/w3c"
cp "$schemas/xliff-core-1.2-strict.xsd" "$schemas/xliff-core-2.0.xsd" "$schemas/xml.xsd" "$dest/"
cp "$schemas/xml.xsd" "$dest/informativeCopiesOf3rdPartySchemas/w3c/"
cat > "$dest/catalog.xml" <<'CATALOG'
<?xml version="1.0"?>
<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <system systemId="http://www.w3.org/2001/xml.xsd" uri="xml.xsd"/>
  <uri name="http://www.w3.org/2001/xml.xsd" uri="xml.xsd"/>
</catalog>
CATALOG
