#!/usr/bin/env bash
# Builds and tests each preset named (and, for "package", the release files);
# tests of the Windows presets run under Wine on a virtual display. Runs them
# all, then fails if any failed.
#
# Quiet by default: each step's output goes to a log in build/logs/ and only
# a line per step shows, with the errors of a failed build and the output of
# the failed tests (again at the end). VERBOSE=1 shows everything as it runs.
set -u
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
verbose=${VERBOSE:-0}
[ "$verbose" = 0 ] || verbose=1
logs=build/logs
mkdir -p "$logs"
# make in make prints every folder it enters; that is noise here.
export MAKEFLAGS="--no-print-directory ${MAKEFLAGS:-}"
failed=()
failed_dirs=()

# step LOG COMMAND...: runs the command, into LOG unless verbose.
step() {
  local log=$1
  shift
  if [ "$verbose" = 1 ]; then
    "$@"
  else
    "$@" >"$log" 2>&1
  fi
}

# What a failed build wrote, without its progress lines.
show_build_errors() {
  [ "$verbose" = 1 ] && return
  echo "---- $1 (all of it in $1)"
  grep -v -E '^\[ *[0-9]+%\] |^gmake(\[[0-9]+\])?: (Entering|Leaving) directory|^make(\[[0-9]+\])?: (Entering|Leaving) directory|^-- (Installing|Up-to-date): ' "$1"
}

# The summary ctest writes at the end of its run.
show_test_summary() {
  [ "$verbose" = 1 ] && return
  sed -n '/tests passed, /,$p' "$1" | grep -v -E '^(Label Time Summary:|[A-Za-z0-9_-]+ += .*sec\*proc.*)$' | sed '/^$/d'
  grep -q 'tests passed, ' "$1" || tail -n 20 "$1"
}

# The release files: make package, then tests of the zips and the .deb as
# shipped (tests/package), under Wine on a virtual display.
test_package() {
  local tests=build/package/tests
  if ! step "$logs/package.build.log" bash scripts/package.sh; then
    show_build_errors "$logs/package.build.log"; failed+=("package (build)"); return
  fi
  [ "$verbose" = 1 ] || grep -E '\.(zip|deb):$' "$logs/package.build.log" | sed 's/:$//; s/^/built /'
  if ! cmake -S tests/package -B "$tests" -DPACKAGE_DIR="$PWD/build/package" >"$logs/package.configure.log" 2>&1; then
    cat "$logs/package.configure.log"; failed+=("package (configure)"); return
  fi
  if ! step "$logs/package.test.log" xvfb-run -a -s "-screen 0 1280x1024x24" \
         ctest --test-dir "$tests" -j "$jobs" --output-on-failure; then
    failed+=("package (tests)"); failed_dirs+=("$tests")
  fi
  show_test_summary "$logs/package.test.log"
  for prefix in "$tests"/wineprefix-*; do
    [ -d "$prefix" ] && { WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true; }
  done
}

for preset in "$@"; do
  echo "==== $preset"
  if [ "$preset" = package ]; then
    test_package; continue
  fi
  if ! cmake --preset "$preset" >"$logs/$preset.configure.log" 2>&1; then
    cat "$logs/$preset.configure.log"; failed+=("$preset (configure)"); continue
  fi
  if ! step "$logs/$preset.build.log" cmake --build --preset "$preset" -j "$jobs"; then
    show_build_errors "$logs/$preset.build.log"; failed+=("$preset (build)"); continue
  fi
  [ "$verbose" = 1 ] || echo "built (log: $logs/$preset.build.log)"
  case "$preset" in
    windows-*)
      prefix="$PWD/build/$preset/wineprefix"
      step "$logs/$preset.test.log" xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j "$jobs" \
        || { failed+=("$preset (tests)"); failed_dirs+=("build/$preset"); }
      WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
      ;;
    *)
      step "$logs/$preset.test.log" ctest --preset "$preset" -j "$jobs" \
        || { failed+=("$preset (tests)"); failed_dirs+=("build/$preset"); }
      ;;
  esac
  show_test_summary "$logs/$preset.test.log"
done

if [ ${#failed[@]} -ne 0 ]; then
  # The failures again at the end, where a log's tail shows them.
  for dir in "${failed_dirs[@]}"; do
    echo "==== failed in $dir"
    bash scripts/failed-test-output.sh "$dir"
  done
  echo "FAILED: ${failed[*]}"
  [ "$verbose" = 1 ] || echo "(the whole output of each step is in $logs/; VERBOSE=1 shows it as it runs)"
  exit 1
fi
echo "all presets passed: $*"
