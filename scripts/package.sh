#!/usr/bin/env bash
# make package: release builds for x64 and x86, installed into the release
# layout and zipped as build/package/tolka2-<version>-win64.zip and -win32.zip:
#   bin/tolka2.dll, bin/tolka2-check.exe   the library and the language-file checker
#   bin/tolka2-extract.exe, -merge.exe, -pseudo.exe   the translator's tools
#   lib/libtolka2.dll.a                    import library for MinGW hosts
#   lib/tolka2.lib                         import library for MSVC hosts
#   include/tolka2.h
#   lib/cmake/tolka2/                      find_package(tolka2) -> tolka2::tolka2
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/package
mkdir -p "$out"

for pair in windows-x64:win64 windows-x86:win32; do
  preset=${pair%%:*}
  suffix=${pair##*:}
  tree=$out/$preset
  echo "==== $preset"
  cmake --preset "$preset" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DTOLKA2_BUILD_TESTS=OFF >/dev/null
  cmake --build "$tree" -j "${JOBS:-$(nproc)}"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
  name=tolka2-$version-$suffix
  rm -rf "${out:?}/$name" "$out/$name.zip"
  cmake --install "$tree" --prefix "$out/$name" --strip >/dev/null
  (cd "$out" && zip -q -r -X "$name.zip" "$name")
  echo "$out/$name.zip:"
  (cd "$out" && find "$name" -type f | sort | sed 's/^/  /')
done
