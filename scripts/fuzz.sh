#!/usr/bin/env bash
# Builds the native-fuzz preset and fuzzes each target for FUZZ_SECONDS with
# FUZZ_JOBS processes at once. A target's processes share one corpus, grown
# in the build tree from the seeds in fuzz/corpus/<target>/ and cut down
# after each run to the inputs that add coverage. At the end it
# prints, for each target, the executions, the executions per second of one
# process and the coverage of the whole grown corpus (libFuzzer's cov and
# ft), and the executions of all targets together. Fails if any target finds
# a fault; its reproducer is left in the target's artifacts folder: once the
# fault is fixed, add it to fuzz/corpus/<target>/, where the smoke test of
# `make test` runs it.
#   FUZZ_SECONDS  seconds per target (default 300)
#   FUZZ_JOBS     fuzzing processes per target (default: the number of cores)
#   FUZZ_TARGETS  targets to run, separated by spaces (default: every
#                 fuzz/corpus/<target>/ whose target is built)
#   BUILD_DIR     build tree (default build/native-fuzz)
#   FUZZ_COVERAGE 1: afterwards, report the library's line coverage by each
#                 grown corpus (a clang coverage build in BUILD_DIR-coverage)
set -u
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-300}
jobs=${FUZZ_JOBS:-$(nproc)}
build=${BUILD_DIR:-build/native-fuzz}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

cmake --preset native-fuzz -B "$build" >/dev/null || exit 1
cmake --build "$build" -j "${JOBS:-$(nproc)}" || exit 1

# Reports leave out the stacks of allocations, which AddressSanitizer would
# otherwise record for every one (run a reproducer again with the default
# options to see them), and the quarantine of freed memory is kept small so
# that many processes fit in memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=0:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

targets=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  if [ -n "${FUZZ_TARGETS:-}" ] && ! [[ " $FUZZ_TARGETS " == *" $target "* ]]; then continue; fi
  if [ ! -x "$build/bin/$target" ]; then echo "==== $target: not built in $build, skipped"; continue; fi
  targets+=("$target")
done

# "executions exec/s-per-process" summed and averaged over a target's logs.
worker_stats() {
  awk '/^stat::number_of_executed_units:/ { runs += $2; n++ }
       /^stat::average_exec_per_sec:/ { rate += $2 }
       END { printf "%d %d\n", runs, n ? rate / n : 0 }' "$@"
}

# "cov ft inputs" of a corpus, as libFuzzer counts them reading it.
corpus_coverage() {
  "$build/bin/$1" -runs=0 "$build/fuzz/work/$1/corpus" "$root/fuzz/corpus/$1" 2>&1 |
    awk '/INITED/ { for (i = 1; i <= NF; i++) { if ($i == "cov:") c = $(i+1); if ($i == "ft:") f = $(i+1);
                    if ($i == "corp:") { split($(i+1), a, "/"); p = a[1] } } }
         END { printf "%s %s %s\n", c, f, p }'
}

failed=()
summary=()
total=0
for target in "${targets[@]}"; do
  work="$build/fuzz/work/$target"
  logs="$build/fuzz/logs/$target"
  rm -rf "$logs"
  mkdir -p "$logs"
  echo "==== $target: ${seconds}s, $jobs process(es); logs in $logs"
  # libFuzzer writes each process's log, fuzz-N.log, to the current folder.
  (cd "$logs" && "$root/fuzz/run-target.sh" "$build/bin/$target" "$work" "$seconds" "$root/fuzz/corpus/$target" \
    -jobs="$jobs" -workers="$jobs") >"$logs/main.log" 2>&1
  faults=$(grep -l -E '^==[0-9]+==ERROR|deadly signal|fuzz check failed|^SUMMARY: |ERROR: libFuzzer' \
    "$logs"/fuzz-*.log 2>/dev/null)
  if [ -n "$faults" ]; then
    for log in $faults; do tail -40 "$log"; done
    failed+=("$target")
  fi
  # The processes keep every input that was new to one of them: only those
  # that add coverage to the whole stay, so that the next run starts fast.
  rm -rf "$work/corpus.merged"
  mkdir -p "$work/corpus.merged"
  if "$build/bin/$target" -merge=1 "$work/corpus.merged" "$work/corpus" >"$logs/merge.log" 2>&1; then
    rm -rf "$work/corpus"
    mv "$work/corpus.merged" "$work/corpus"
  fi
  read -r runs rate <<<"$(worker_stats "$logs"/fuzz-*.log)"
  read -r cov ft inputs <<<"$(corpus_coverage "$target")"
  total=$((total + runs))
  summary+=("$(printf '%-24s %14s %12s %12s %8s %8s %8s' "$target" "$runs" "$rate" "$((runs / seconds))" \
    "$cov" "$ft" "$inputs")")
done

if [ "${FUZZ_COVERAGE:-0}" = 1 ]; then
  coverage="$build-coverage"
  flags="-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping"
  cmake -S . -B "$coverage" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate \
    -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate -DTOLKA2_BUILD_TESTS=OFF -DTOLKA2_FUZZ=ON >/dev/null &&
    cmake --build "$coverage" -j "${JOBS:-$(nproc)}" >/dev/null || exit 1
  for target in "${targets[@]}"; do
    [ -x "$coverage/bin/$target" ] || continue
    profile="$coverage/$target"
    LLVM_PROFILE_FILE="$profile.profraw" "$coverage/bin/$target" -runs=0 "$build/fuzz/work/$target/corpus" \
      "fuzz/corpus/$target" >/dev/null 2>&1
    llvm-profdata merge -o "$profile.profdata" "$profile.profraw" &&
      echo "==== $target: line coverage of the library by its corpus" &&
      llvm-cov report "$coverage/bin/$target" -instr-profile="$profile.profdata" "$PWD/src" "$PWD/tools" | sed -n "1p;\$p"
  done
fi

echo "==== summary: ${seconds}s per target, $jobs process(es) each"
printf '%-24s %14s %12s %12s %8s %8s %8s\n' target executions "exec/s/proc" "exec/s" cov ft corpus
for line in "${summary[@]}"; do echo "$line"; done
echo "all targets: $total executions"

if [ ${#failed[@]} -ne 0 ]; then
  echo "FUZZ FAILED: ${failed[*]}"
  exit 1
fi
echo "fuzzing passed"
