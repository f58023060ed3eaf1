#!/usr/bin/env bash
# make package: release builds, written to build/package/:
#   tolka2-<version>-win64.zip, tolka2-<version>-win32.zip
#     bin/tolka2.dll, bin/*.exe            the library and the translator tools
#     lib/libtolka2.dll.a                  import library for MinGW hosts
#     lib/tolka2.lib                       import library for MSVC-style hosts
#     include/tolka2.h
#     lib/cmake/tolka2/                    find_package(tolka2) -> tolka2::tolka2
#     LICENSE, README.md (with docs/ and samples/lang/), CHANGELOG.md
#   tolka2-tools_<version>_<arch>.deb      the translator tools for Linux, with
#                                          their manual pages
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/package
jobs=${JOBS:-$(nproc)}
mkdir -p "$out"

# configure_release TREE PRESET [CMAKE ARGS...]
configure_release() {
  local tree=$1 preset=$2
  shift 2
  cmake --preset "$preset" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DTOLKA2_BUILD_TESTS=OFF \
        -DTOLKA2_BUILD_EXTRAS=OFF "$@" >/dev/null
  cmake --build "$tree" -j "$jobs"
}

for pair in windows-x64:win64 windows-x86:win32; do
  preset=${pair%%:*}
  suffix=${pair##*:}
  tree=$out/$preset
  echo "==== $preset"
  configure_release "$tree" "$preset"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
  name=tolka2-$version-$suffix
  rm -rf "${out:?}"/tolka2-*-"$suffix" "$out"/tolka2-*-"$suffix".zip
  cmake --install "$tree" --prefix "$out/$name" --strip >/dev/null
  (cd "$out" && zip -q -r -X "$name.zip" "$name")
  # The Windows builds have tools of their own (tolka2-fit).
  cp "$tree/tolka2-tools.txt" "$out/tools-$suffix.txt"
  echo "$out/$name.zip:"
  (cd "$out" && find "$name" -type f | sort | sed 's/^/  /')
done

echo "==== Debian package"
tree=$out/native
configure_release "$tree" native -DTOLKA2_MANPAGES=ON
rm -f "$out"/tolka2-tools_*.deb
(cd "$tree" && cpack -G DEB -B "$tree/cpack" >/dev/null)
mv "$tree"/cpack/tolka2-tools_*.deb "$out/"
cp "$tree/tolka2-tools.txt" "$out/tools.txt"
for deb in "$out"/tolka2-tools_*.deb; do
  echo "$deb:"
  dpkg-deb -c "$deb" | awk '{print "  " $6}' | grep -v '/$'
done
