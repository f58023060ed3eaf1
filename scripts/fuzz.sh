#!/usr/bin/env bash
# Builds the native-fuzz preset and runs every fuzz target for a bounded
# time, each growing a corpus of its own in the build tree from the seeds in
# fuzz/corpus/. Fails if any target finds a fault; its reproducer is left in
# the target's artifacts folder.
#   FUZZ_SECONDS  seconds per target (default 300)
#   FUZZ_JOBS     parallel fuzzing processes per target (default 1)
#   BUILD_DIR     build tree (default build/native-fuzz)
#   FUZZ_COVERAGE 1: afterwards, report the library's line coverage by each
#                 grown corpus (a clang coverage build in BUILD_DIR-coverage)
set -u
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-300}
jobs=${FUZZ_JOBS:-1}
build=${BUILD_DIR:-build/native-fuzz}

cmake --preset native-fuzz -B "$build" >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  [ -x "$build/bin/$target" ] || { echo "==== $target: not built in $build, skipped"; continue; }
  work="$build/fuzz/work/$target"
  log="$build/fuzz/$target.log"
  mkdir -p "$work"
  echo "==== $target: ${seconds}s, $jobs job(s); log in $log"
  extra=()
  [ "$jobs" -gt 1 ] && extra=(-fork="$jobs")
  if fuzz/run-target.sh "$build/bin/$target" "$work" "$seconds" "$seeds" "${extra[@]}" >"$log" 2>&1; then
    grep -E '^(#[0-9]+.*(DONE|cov:)|stat::number_of_executed_units|stat::average_exec_per_sec)' "$log" | tail -3
  else
    tail -40 "$log"
    failed+=("$target")
  fi
done

if [ "${FUZZ_COVERAGE:-0}" = 1 ]; then
  coverage="$build-coverage"
  flags="-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping"
  cmake -S . -B "$coverage" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate \
    -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate -DTOLKA2_BUILD_TESTS=OFF -DTOLKA2_FUZZ=ON >/dev/null &&
    cmake --build "$coverage" -j "$(nproc)" >/dev/null || exit 1
  for seeds in fuzz/corpus/*/; do
    target=$(basename "$seeds")
    [ -x "$coverage/bin/$target" ] || continue
    profile="$coverage/$target"
    LLVM_PROFILE_FILE="$profile.profraw" "$coverage/bin/$target" -runs=0 "$build/fuzz/work/$target/corpus" "$seeds" \
      >/dev/null 2>&1
    llvm-profdata merge -o "$profile.profdata" "$profile.profraw" &&
      echo "==== $target: library coverage" &&
      llvm-cov report "$coverage/bin/$target" -instr-profile="$profile.profdata" "$PWD/src" "$PWD/tools/check" \
        "$PWD/tools/langfile" "$PWD/tools/extract" "$PWD/tools/merge" | sed -n "1p;\$p"
  done
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "FUZZ FAILED: ${failed[*]}"
  exit 1
fi
echo "fuzzing passed"
