#!/usr/bin/env bash
# Configures, builds and runs every test, twice over:
#   build/           the release build and the whole test suite;
#   build-sanitize/  the same suite built with ASan and UBSan (g++), where any
#                    report, a leak included, fails the test it happens in.
# Any failing test fails the run.
#
# Environment: JOBS (parallel jobs, default: the core count).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh
jobs=${JOBS:-$(nproc)}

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
configure build g++ -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

# The end-to-end tests run the programs of their own build directory, so here
# they run the sanitized veldorin and veldconf.
echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
configure build-sanitize g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_SANITIZE=ON
grep -qx 'VELDORIN_SANITIZE:BOOL=ON' build-sanitize/CMakeCache.txt || { echo 'build-sanitize is not a sanitizer build'; exit 1; }
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure
