#!/usr/bin/env bash
# Installs every package the build, the tests and the demo need (Debian 12, as root).
# Does nothing for packages that are already there.
#   --bench   also what only `make bench` needs (Qt 5 and lrelease for its
#             QTranslator peer), so that a machine that only builds and
#             tests does not download and unpack Qt
set -eu

packages=(
  cmake make g++ ninja-build git ca-certificates
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix
  mingw-w64-x86-64-dev mingw-w64-i686-dev binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 wine32:i386
  xvfb xauth
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  gettext zip unzip
  llvm lld
  help2man dpkg-dev file
  netpbm fonts-dejavu-core fonts-wine
  libexpat1-dev translate-toolkit libxml2-utils locales
  libz-mingw-w64-dev chromium tidy python3
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(qtbase5-dev qttools5-dev-tools)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# The expat source for the Windows programs' XML parser, and the XLIFF schemas.
fetch_debian_files() { "$(dirname "$0")/fetch-debian-source.sh" expat && "$(dirname "$0")/fetch-xliff-schemas.sh"; }
[ ${#missing[@]} -eq 0 ] && { fetch_debian_files; exit; }

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}; run this as root to install them" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
fetch_debian_files
