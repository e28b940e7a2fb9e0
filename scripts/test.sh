#!/usr/bin/env bash
# Configures, builds and runs every test, three times over:
#   build/           the release build and the whole test suite;
#   build-sanitize/  the same suite built with ASan and UBSan (g++), where any
#                    report, a leak included, fails the test it happens in;
#   build-fuzz/      the libFuzzer targets (clang++), each run for a bounded time
#                    from a scratch copy of its seed corpus in fuzz/corpus/.
# Any failing test or fuzzer crash fails the run, and so does a compiler
# warning in any of the three builds (-DVELDORIN_WERROR=ON).
#
# Environment: JOBS (parallel jobs, default: the core count), FUZZ_SECONDS
# (seconds per fuzz target, default 20; 0 builds the fuzzers without running them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh
jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-20}

# A sanitizer report aborts the process at once, so the test that ran it fails.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

# configure DIR COMPILER OPTIONS...: configures DIR with that C++ compiler. A
# cache made with another compiler is removed first: CMake would otherwise
# start it afresh itself and silently drop the options given here.
configure() {
  local dir=$1 compiler
  compiler=$(command -v "$2")
  shift 2
  if [ -f "$dir/CMakeCache.txt" ] &&
    ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$compiler" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$compiler" "$@"
}

echo "== Release build and tests"
configure build g++ -DCMAKE_BUILD_TYPE=Release -DVELDORIN_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

# The end-to-end tests run the programs of their own build directory, so here
# they run the sanitized veldorin and veldconf.
echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
configure build-sanitize g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_SANITIZE=ON -DVELDORIN_WERROR=ON
grep -qx 'VELDORIN_SANITIZE:BOOL=ON' build-sanitize/CMakeCache.txt || { echo 'build-sanitize is not a sanitizer build'; exit 1; }
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure

echo "== Fuzz targets"
configure build-fuzz clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_FUZZ=ON -DVELDORIN_BUILD_TESTS=OFF -DVELDORIN_WERROR=ON
grep -qx 'VELDORIN_FUZZ:BOOL=ON' build-fuzz/CMakeCache.txt || { echo 'build-fuzz is not a fuzzing build'; exit 1; }
cmake --build build-fuzz -j "$jobs"
mapfile -t targets < build-fuzz/fuzz/fuzz_targets.txt
if [ "$fuzz_seconds" -le 0 ]; then
  echo "FUZZ_SECONDS=$fuzz_seconds: fuzz targets built, not run"
  exit 0
fi

# The fuzzers add what they find to the scratch copy, never to fuzz/corpus/,
# and keep their temporary files there too (in memory where /dev/shm is).
# A crashing input is kept in build-fuzz/artifacts/ to reproduce the crash with
#   build-fuzz/fuzz/<target> build-fuzz/artifacts/<target>-crash-...
scratch_base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/veldorin-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rm -rf build-fuzz/artifacts
mkdir -p build-fuzz/artifacts
run_target() {
  local target=$1
  cp -r "fuzz/corpus/$target" "$scratch/$target"
  local status=0
  TMPDIR="$scratch" "build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "$scratch/$target" >"$scratch/$target.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$target.status"
}
echo "Running ${#targets[@]} fuzz targets for ${fuzz_seconds}s each, up to $jobs at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

passed=0 failed=0
for target in "${targets[@]}"; do
  status=$(cat "$scratch/$target.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target.log")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $target: passed, ${runs:-?} runs"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz $target: FAILED (exit code $status)"
    tail -n 60 "$scratch/$target.log"
  fi
done
[ "$failed" -eq 0 ] || echo "The failing inputs are in build-fuzz/artifacts/"
echo "Fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
