#!/usr/bin/env bash
# Builds and tests each preset named; tests of the Windows presets run under
# Wine on a virtual display. Runs them all, then fails if any failed.
set -u
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
failed=()

for preset in "$@"; do
  echo "==== $preset"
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
      xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j "$jobs" || failed+=("$preset (tests)")
      WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
      ;;
    *)
      ctest --preset "$preset" -j "$jobs" || failed+=("$preset (tests)")
      ;;
  esac
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all presets passed: $*"
