#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix.
# Usage: wine-run.sh PREFIX LOADER PROGRAM [ARGS...]
prefix=$1
loader=$2
shift 2
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # One process creates the prefix; the others wait for it.
  (
    flock 9
    [ -f "$prefix/system.reg" ] || { "$loader" wineboot -i >/dev/null 2>&1; wineserver -w; }
  ) 9>"$prefix.lock"
fi
exec "$loader" "$@"
