#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix.
# Usage: wine-run.sh PREFIX LOADER PROGRAM [ARGS...]
prefix=$1
loader=$2
shift 2
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# Programs start without address randomization. Wine maps the system's
# shared data page at 0x7ffe0000; Debian's Wine has no preloader to keep that
# address free, and the kernel puts the 64-bit loader's heap anywhere in the
# 1 GiB above the loader (0x7d000000; the 32-bit loader's within 32 MiB).
# About once in 8,000 starts of a 64-bit program the heap covers the page,
# and the program ends at once with status 1 and, under WINEDEBUG=-all,
# without a word ("failed to map the shared user data: c0000018"). Without
# randomization the heap starts just after the loader, 48 MiB below the
# page. Where the system refuses that personality (some containers),
# programs start as before.
if setarch -R true </dev/null >/dev/null 2>&1; then
  norandom="setarch -R"
else
  norandom=
fi
# One process at a time makes the prefix ready and starts its server; what
# they start must not keep the lock.
(
  flock 9
  # The prefix is ready once its creation has ended and its server has
  # gone; the registry files appear long before that.
  ready="$prefix/.tolka2-ready"
  if [ ! -f "$ready" ]; then
    $norandom "$loader" wineboot -i </dev/null >/dev/null 2>&1 9>&-
    wineserver -w
    touch "$ready"
  fi
  # One server for all the programs of a run: a server that shuts down when
  # its last program has gone drops a program that connects meanwhile
  # ("Connection reset by peer"). It stays 30 seconds after the last one.
  # The first program of a server starts the system's own processes, which
  # live as long as the server and keep that program's output open, so
  # that whoever reads it to its end would wait for the server to go: a
  # program without output starts them here. When a server is running
  # already, wineserver exits with 2 and nothing is started.
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    $norandom "$loader" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$prefix.lock"
exec $norandom "$loader" "$@"
