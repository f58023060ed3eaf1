#!/bin/sh
# Runs one fuzz target for a bounded time.
# Usage: run-target.sh TARGET WORKDIR SECONDS SEEDDIR [LIBFUZZER-OPTIONS...]
# New inputs go to WORKDIR/corpus (the seed folder is only read); crash
# reproducers go to WORKDIR/artifacts. The target's token dictionary,
# dictionaries/NAME.dict beside this script, is used when there is one.
# Fails when the target finds a fault.
set -eu
target=$1 work=$2 seconds=$3 seeds=$4
shift 4
dictionary="$(cd "$(dirname "$0")" && pwd)/dictionaries/$(basename "$target").dict"
mkdir -p "$work/corpus" "$work/artifacts"
[ -f "$dictionary" ] && set -- -dict="$dictionary" "$@"
exec "$target" -max_total_time="$seconds" -max_len=8192 -timeout=20 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
