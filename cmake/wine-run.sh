#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix.
# Usage: wine-run.sh PREFIX LOADER PROGRAM [ARGS...]
prefix=$1
loader=$2
shift 2
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix is ready once its creation has ended and its server has gone;
# the registry files appear long before that.
ready="$prefix/.tolka2-ready"
if [ ! -f "$ready" ]; then
  mkdir -p "$prefix"
  # One process creates the prefix; the others wait for it.
  (
    flock 9
    [ -f "$ready" ] || { "$loader" wineboot -i >/dev/null 2>&1; wineserver -w; touch "$ready"; }
  ) 9>"$prefix.lock"
fi
# One server for all the programs of a run: a server that shuts down when
# its last program has gone drops a program that connects meanwhile
# ("Connection reset by peer"). It stays 30 seconds after the last one;
# when it is already running, this does nothing.
wineserver -p30 2>/dev/null
exec "$loader" "$@"
