#!/usr/bin/env bash
# Builds and tests each preset named (and, for "package", the release files);
# tests of the Windows presets run under Wine on a virtual display. Runs them
# all, then fails if any failed.
set -u
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
failed=()
failed_dirs=()

# The release files: make package, then tests of the zips and the .deb as
# shipped (tests/package), under Wine on a virtual display.
test_package() {
  local tests=build/package/tests
  bash scripts/package.sh || { failed+=("package (build)"); return; }
  if ! cmake -S tests/package -B "$tests" -DPACKAGE_DIR="$PWD/build/package" >build-package.configure.log 2>&1; then
    cat build-package.configure.log; failed+=("package (configure)"); return
  fi
  rm -f build-package.configure.log
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$tests" -j "$jobs" --output-on-failure \
    || { failed+=("package (tests)"); failed_dirs+=("$tests"); }
  for prefix in "$tests"/wineprefix-*; do
    [ -d "$prefix" ] && { WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true; }
  done
}

for preset in "$@"; do
  echo "==== $preset"
  if [ "$preset" = package ]; then
    test_package; continue
  fi
  if ! cmake --preset "$preset" >"build-$preset.configure.log" 2>&1; then
    cat "build-$preset.configure.log"; failed+=("$preset (configure)"); continue
  fi
  rm -f "build-$preset.configure.log"
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    failed+=("$preset (build)"); continue
  fi
  case "$preset" in
    windows-*)
      prefix="$PWD/build/$preset/wineprefix"
      xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j "$jobs" \
        || { failed+=("$preset (tests)"); failed_dirs+=("build/$preset"); }
      WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
      ;;
    *)
      ctest --preset "$preset" -j "$jobs" || { failed+=("$preset (tests)"); failed_dirs+=("build/$preset"); }
      ;;
  esac
done

if [ ${#failed[@]} -ne 0 ]; then
  # The failures again at the end, where a log's tail shows them.
  for dir in "${failed_dirs[@]}"; do
    echo "==== failed in $dir"
    bash scripts/failed-test-output.sh "$dir"
  done
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all presets passed: $*"
