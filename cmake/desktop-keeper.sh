#!/bin/sh
# Starts or stops the program that holds the desktop for a run of the window
# tests (tests/window/desktop_keeper.cpp).
# Usage: desktop-keeper.sh start|stop WINE_RUN PREFIX LOADER KEEPER
action=$1
run=$2
prefix=$3
loader=$4
keeper=$5
case "$action" in
  start)
    # In a session of its own and without the test's output, which it
    # would otherwise hold open for as long as it runs.
    setsid "$run" "$prefix" "$loader" "$keeper" </dev/null >/dev/null 2>&1 &
    exec "$run" "$prefix" "$loader" "$keeper" --wait
    ;;
  stop)
    exec "$run" "$prefix" "$loader" "$keeper" --stop
    ;;
  *)
    echo "usage: $0 start|stop WINE_RUN PREFIX LOADER KEEPER" >&2
    exit 2
    ;;
esac
