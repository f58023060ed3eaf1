#!/usr/bin/env bash
# Builds the native preset and runs the benchmarks: loading and lookups,
# with GNU gettext and Qt 5's QTranslator as the peers, and a summary of
# ratios at the end. Installs what only the benchmarks need first.
#   BENCH_BUILD_DIR   build tree to use (default build/native)
#   BENCH_CPUS        cores to run on, as taskset takes them (say 0-7), for a
#                     busy machine; the thread benchmarks want 9 of them
#   further arguments go to the benchmark program (Google Benchmark flags,
#   or --small for a quick run on small files)
set -eu
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build/native}
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh --bench
cmake --preset native -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target tolka2_bench
if [ -n "${BENCH_CPUS:-}" ]; then
  exec taskset -c "$BENCH_CPUS" "$build/bin/tolka2_bench" "$@"
fi
exec "$build/bin/tolka2_bench" "$@"
